// The page's side of the web host (bundled into tembrix.js ahead of the
// program): draws the PC screen on the canvas at whole scale factors, blinks
// at the PC's rate, turns keyboard events into events for the program, keeps
// the working directory in IndexedDB and runs the buttons beside the screen.
// The page's state is on <body> for scripts that drive it: data-program is
// "loading", "running", "waiting" (for a key) or "ended"; data-files is
// "saving" or "saved"; data-first-frame is the milliseconds from the start
// of the page load to the first screen shown.

var tembrixPageSetup = (function () {
  'use strict';

  const kWorkDir = '/tembrix';
  const kUploadDir = '/uploads';
  const kPalette = [
    0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
    0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff];
  // The VGA's blink: characters change every 16 and the cursor every 8
  // frames of 60 per second.
  const kFrameMs = 1000 / 60;
  const kCharacterFrames = 16;
  const kCursorFrames = 8;
  const kCursorTop = 13;
  const kCursorLines = 2;
  const kNamedKeys = new Set([
    'Enter', 'Escape', 'Backspace', 'Tab', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
    'Home', 'End', 'PageUp', 'PageDown', 'Insert', 'Delete',
    'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10']);
  const kWeatherFile = /\.(epw|tmy3|csv)$/i;
  // How long the working directory's store may take to answer at start.
  const kStorageWaitMs = 5000;

  const params = new URLSearchParams(location.search);
  const bare = params.get('bare') === '1';
  const body = document.body;
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const statusLine = document.getElementById('status');

  const rgba = new Uint32Array(16);
  {
    const probe = new Uint8Array(new Uint32Array([0x0a0b0c0d]).buffer);
    const littleEndian = probe[0] === 0x0d;
    kPalette.forEach((c, i) => {
      const r = c >> 16, g = (c >> 8) & 255, b = c & 255;
      rgba[i] = littleEndian ? (0xff000000 | (b << 16) | (g << 8) | r) >>> 0
                             : ((r << 24) | (g << 16) | (b << 8) | 0xff) >>> 0;
    });
  }

  let frames = null;          // { on, off } ImageData; off only when characters blink
  let cursor = null;          // { row, col, colour } when a cursor is shown
  let blinkTimer = 0;
  const events = [];
  let waiter = null;
  let ended = false;

  function setState(name, value) { body.dataset[name] = value; }
  setState('program', 'loading');

  function report(text) {
    statusLine.textContent = text;
  }

  // ---- the screen ----

  function imageOf(heap, pointer, width, height) {
    const image = new ImageData(width, height);
    const out = new Uint32Array(image.data.buffer);
    const pixels = heap.subarray(pointer, pointer + width * height);
    for (let i = 0; i < pixels.length; ++i) out[i] = rgba[pixels[i] & 15];
    return image;
  }

  function phaseOn(period, now) {
    return Math.floor(now / kFrameMs / period) % 2 === 0;
  }

  function msToChange(period, now) {
    const next = (Math.floor(now / kFrameMs / period) + 1) * period * kFrameMs;
    return Math.max(1, Math.ceil(next - now));
  }

  function draw() {
    blinkTimer = 0;
    if (!frames) return;
    const now = performance.now();
    // Bare, the canvas is what tembrix-script's PNG holds: no cursor, and
    // blinking characters shown.
    const blinks = !bare;
    const charactersOn = !blinks || phaseOn(kCharacterFrames, now);
    context.putImageData(frames.off && !charactersOn ? frames.off : frames.on, 0, 0);
    if (blinks && cursor && phaseOn(kCursorFrames, now)) {
      context.fillStyle = '#' + kPalette[cursor.colour].toString(16).padStart(6, '0');
      context.fillRect((cursor.col - 1) * 8, (cursor.row - 1) * 16 + kCursorTop, 8, kCursorLines);
    }
    let wait = Infinity;
    if (blinks && frames.off) wait = msToChange(kCharacterFrames, now);
    if (blinks && cursor) wait = Math.min(wait, msToChange(kCursorFrames, now));
    if (wait !== Infinity) blinkTimer = setTimeout(draw, wait);
  }

  function show(on, off, width, height, cursorShown, row, col, colour) {
    frames = {
      on: imageOf(HEAPU8, on, width, height),
      off: off ? imageOf(HEAPU8, off, width, height) : null,
    };
    cursor = cursorShown ? { row, col, colour } : null;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      placeScreen();
    }
    if (blinkTimer) clearTimeout(blinkTimer);
    draw();
    if (!body.dataset.firstFrame) setState('firstFrame', String(Math.round(performance.now())));
  }

  // The largest whole factor, in device pixels, at which the 640 x 480
  // screen fits beside the buttons; the text screen keeps the same factor.
  function placeScreen() {
    const ratio = window.devicePixelRatio || 1;
    if (bare) {
      canvas.style.width = canvas.width + 'px';
      canvas.style.height = canvas.height + 'px';
      return;
    }
    const box = document.getElementById('screenbox');
    const side = document.getElementById('side');
    const areaWidth = window.innerWidth - side.offsetWidth - 48;
    const areaHeight = window.innerHeight - 32;
    const scale = Math.max(1, Math.floor(Math.min(areaWidth * ratio / 640, areaHeight * ratio / 480)));
    box.style.width = (640 * scale / ratio) + 'px';
    box.style.height = (480 * scale / ratio) + 'px';
    canvas.style.width = (canvas.width * scale / ratio) + 'px';
    canvas.style.height = (canvas.height * scale / ratio) + 'px';
    canvas.style.marginTop = ((480 - canvas.height) / 2 * scale / ratio) + 'px';
    box.dataset.scale = String(scale);
  }

  // ---- events for the program ----

  function pushEvent(event) {
    events.push(event);
    if (waiter) {
      const wake = waiter;
      waiter = null;
      wake();
    }
  }

  function takeEvent(buffer, size) {
    if (events.length === 0) return 0;
    return stringToUTF8(events.shift(), buffer, size);
  }

  function waitEvent(wake) {
    setState('program', 'waiting');
    saveSoon();
    const resume = () => {
      setState('program', 'running');
      wake();
    };
    if (events.length) Promise.resolve().then(resume);
    else waiter = resume;
  }

  function keyName(event) {
    if (event.ctrlKey || event.altKey || event.metaKey) return null;
    if (kNamedKeys.has(event.key)) return event.key;
    return [...event.key].length === 1 ? event.key : null;
  }

  document.addEventListener('keydown', (event) => {
    // Keys for the page's own list of files stay there.
    const target = event.target;
    if (target && (target.tagName === 'SELECT' || target.tagName === 'TEXTAREA' ||
                   (target.tagName === 'INPUT' && target.type !== 'file'))) return;
    const name = ended ? null : keyName(event);
    if (name === null) return;
    event.preventDefault();
    pushEvent('k' + name);
  });

  // ---- the working directory, kept in IndexedDB ----

  let saving = false;
  let savedSignature = '';

  // Names, sizes and times of the working directory's files: what tells
  // whether there is anything new to save.
  function signature() {
    try {
      return FS.readdir(kWorkDir).filter((n) => n !== '.' && n !== '..').sort().map((n) => {
        const s = FS.stat(kWorkDir + '/' + n);
        return n + ':' + s.size + ':' + s.mtime.getTime();
      }).join('/');
    } catch (e) {
      return '';
    }
  }

  function saveSoon() {
    if (saving) return;
    const now = signature();
    if (now === savedSignature) {
      setState('files', 'saved');
      return;
    }
    saving = true;
    setState('files', 'saving');
    FS.syncfs(false, (error) => {
      saving = false;
      if (error) {
        report('Your files could not be kept in this browser (' + error + ').');
        setState('files', 'saved');
        return;
      }
      savedSignature = now;
      listFiles();
      saveSoon();
    });
  }

  function workFiles() {
    try {
      return FS.readdir(kWorkDir).filter((n) => {
        if (n === '.' || n === '..') return false;
        return FS.isFile(FS.stat(kWorkDir + '/' + n).mode);
      }).sort();
    } catch (e) {
      return [];
    }
  }

  function listFiles() {
    const select = document.getElementById('files');
    const chosen = select.value;
    const names = workFiles();
    select.textContent = '';
    for (const name of names) {
      const option = document.createElement('option');
      option.value = option.textContent = name;
      select.appendChild(option);
    }
    if (names.includes(chosen)) select.value = chosen;
    document.getElementById('download').disabled = select.options.length === 0;
  }

  // ---- the buttons ----

  function offer(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  // A name a file may have in the working directory: no path, no control
  // characters, not a name of the directory itself.
  function fileNameOf(name) {
    const base = name.split(/[\\/]/).pop();
    if (!base || base === '.' || base === '..' || /[\u0000-\u001f\u007f]/.test(base) || base.length > 200) return null;
    return base;
  }

  async function addFiles(list) {
    const added = [];
    for (const file of list) {
      const name = fileNameOf(file.name);
      if (!name) {
        report('A file named "' + file.name + '" cannot be added.');
        continue;
      }
      const bytes = new Uint8Array(await file.arrayBuffer());
      if (kWeatherFile.test(name)) {
        if (ended) {
          report('tembrix has ended: reload the page to convert ' + name + '.');
          continue;
        }
        FS.writeFile(kUploadDir + '/' + name, bytes);
        report('Converting ' + name + ' ...');
        pushEvent('w' + kUploadDir + '/' + name);
      } else {
        FS.writeFile(kWorkDir + '/' + name, bytes);
        added.push(name);
      }
    }
    if (added.length) report('Added to the working directory: ' + added.join(', ') + '.');
    listFiles();
    if (body.dataset.program !== 'running') saveSoon();
  }

  function savePng() {
    if (!frames) return;
    const still = document.createElement('canvas');
    still.width = frames.on.width;
    still.height = frames.on.height;
    still.getContext('2d').putImageData(frames.on, 0, 0);
    const stamp = new Date().toISOString().replace(/[-:]/g, '').replace('T', '-').slice(0, 15);
    still.toBlob((blob) => offer(blob, 'tembrix-' + stamp + '.png'), 'image/png');
  }

  function wireButtons() {
    const input = document.getElementById('upload');
    document.getElementById('add').addEventListener('click', () => input.click());
    input.addEventListener('change', () => {
      const files = [...input.files];
      input.value = '';
      canvas.focus();
      addFiles(files);
    });
    document.getElementById('download').addEventListener('click', () => {
      const name = document.getElementById('files').value;
      if (name) offer(new Blob([FS.readFile(kWorkDir + '/' + name)]), name);
    });
    document.getElementById('png').addEventListener('click', savePng);
    // Keys typed after a click go to the program, not to the button again.
    for (const button of document.querySelectorAll('#side button')) {
      button.addEventListener('mouseup', () => button.blur());
    }
    window.addEventListener('resize', placeScreen);
  }

  // ---- start and end ----

  function programEnded(quit, error) {
    ended = true;
    setState('program', 'ended');
    report(error ? 'tembrix has ended: ' + error
                 : 'tembrix has ended' + (quit ? ' and your defaults are kept' : '') + '. Reload the page to start it again.');
    saveSoon();
  }

  function programArguments() {
    const args = [];
    if (params.has('keys')) args.push('--keys', params.get('keys'));
    const date = params.get('date');
    if (date) args.push('--date', date);
    if (params.get('mono') === '1') args.push('--mono');
    return args;
  }

  if (bare) body.classList.add('bare');
  wireButtons();
  placeScreen();

  Module.arguments = programArguments();
  Module.print = (text) => console.log(text);
  Module.printErr = (text) => {
    console.error(text);
    report(text);
  };
  (Module.preRun = Module.preRun || []).push(() => {
    FS.mkdir(kUploadDir);
    FS.mkdir(kWorkDir);
    addRunDependency('tembrix-files');
    let started = false;
    const start = (error) => {
      if (started) return;
      started = true;
      if (error) report('Your files cannot be kept in this browser (' + error + '); they last until the page is closed.');
      savedSignature = signature();
      listFiles();
      removeRunDependency('tembrix-files');
    };
    // Some browsers never answer IndexedDB (Chromium's own headless
    // screenshots under virtual time, for one): the program starts anyway,
    // on files of this page only. The store is mounted only once it has
    // answered, so a late answer cannot replace or remove those files.
    const wait = setTimeout(() => start('its storage does not answer'), kStorageWaitMs);
    IDBFS.getDB(kWorkDir, (error) => {
      if (started) return;
      clearTimeout(wait);
      if (error) {
        start(error);
        return;
      }
      FS.mount(IDBFS, {}, kWorkDir);
      FS.syncfs(true, start);
    });
  });
  Module.onRuntimeInitialized = () => {
    // The shipped stations are read-only beside the working directory.
    for (const dir of ['/stations', '/fonts']) {
      for (const name of FS.readdir(dir)) if (name !== '.' && name !== '..') FS.chmod(dir + '/' + name, 0o444);
      FS.chmod(dir, 0o555);
    }
    setState('program', 'running');
  };

  return { show, takeEvent, waitEvent, report, programEnded };
})();

Module.tembrixPage = tembrixPageSetup;

// The page's side of the web host (bundled into tembrix.js ahead of the
// program): draws the PC screen on the canvas, blinks at the PC's rate,
// turns keyboard, pointer and on-screen key events into events for the
// program, keeps the working directory in IndexedDB file by file under one
// writer across tabs, and runs the panel beside the screen.
// The page's state is on <body> for scripts that drive it: data-program is
// "loading", "running", "waiting" (for a key), "ended" or "held" (another
// tab runs the program); data-files is "saving" or "saved"; data-store is
// "kept", "copy" (a link's keys on a copy), "memory" (no store) or
// "taken-over"; data-first-frame is the milliseconds from the start of the
// page load to the first screen shown.

var tembrixPageSetup = (function () {
  'use strict';

  const kWorkDir = '/tembrix';
  const kScratchDir = '/scratch';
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
  // Tab is left to the browser: it moves between the screen and the panel.
  const kNamedKeys = new Set([
    'Enter', 'Escape', 'Backspace', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
    'Home', 'End', 'PageUp', 'PageDown', 'Insert', 'Delete',
    'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10']);
  const kWeatherFile = /\.(epw|tmy3|csv)$/i;
  const kStationFile = /\.crs$/i;
  const kMaxUpload = 64 * 1024 * 1024;
  // How long the store may take to answer at start.
  const kStorageWaitMs = 5000;
  // Without Web Locks, the writer says it is alive this often, and a word
  // older than kStaleMs is a tab that has gone.
  const kHeartbeatMs = 1000;
  const kStaleMs = 4000;
  // While a press on a cross hair is held, it is pressed again this often.
  const kRepeatMs = 120;
  // The wait kinds of the program (screen/key_wait.h), in their order.
  const kWaits = ['unmapped', 'preface', 'press-any-key', 'menu-bar', 'pop-up', 'typing', 'cross-hair'];
  const kKeyHelp = {
    'unmapped': '',
    'preface': 'Press Enter to begin.',
    'press-any-key': 'Press any key (or tap the screen) to go on.',
    'menu-bar': 'The digits 1\u20139 or the red letters choose an entry, \u2190 \u2192 move, Enter opens it; or click an entry.',
    'pop-up': '\u2191 \u2193 move, Enter chooses (or opens a value for typing), the highlighted letters or digits pick an item; or click an item.',
    'typing': 'Type, Backspace erases, Enter ends the line.',
    'cross-hair': '\u2190 \u2192 move the cross hair (or press left or right of it), \u2191 \u2193 change its step, Enter returns.',
  };

  const params = new URLSearchParams(location.search);
  const bare = params.get('bare') === '1';
  const scripted = params.has('keys');
  const storeScripted = scripted && params.get('store') === '1';
  const body = document.body;
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const statusLine = document.getElementById('status');
  const $ = (id) => document.getElementById(id);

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
  let wait = 'unmapped';      // what the screen shown takes
  let designLoaded = false;
  const events = [];
  let waiter = null;
  let ended = false;
  let runtimeReady = false;
  const queuedUploads = [];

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

  // The screen at its own size, then (when the screen is fitted rather than
  // sharp) drawn sharp at the next whole factor and scaled down from there
  // with smoothing, which averages each device pixel over the area it covers.
  const source = document.createElement('canvas');
  const sourceContext = source.getContext('2d', { alpha: false });
  const large = document.createElement('canvas');
  const largeContext = large.getContext('2d', { alpha: false });
  let fit = null;  // { scale } while the screen is fitted

  function drawFrame(image, withCursor) {
    if (!fit) {
      context.putImageData(image, 0, 0);
      if (withCursor) drawCursor(context, 1);
      return;
    }
    source.width = image.width;
    source.height = image.height;
    sourceContext.putImageData(image, 0, 0);
    if (withCursor) drawCursor(sourceContext, 1);
    const up = Math.ceil(fit.scale);
    large.width = image.width * up;
    large.height = image.height * up;
    largeContext.imageSmoothingEnabled = false;
    largeContext.drawImage(source, 0, 0, large.width, large.height);
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = 'high';
    context.drawImage(large, 0, 0, canvas.width, canvas.height);
  }

  function drawCursor(target, scale) {
    target.fillStyle = '#' + kPalette[cursor.colour].toString(16).padStart(6, '0');
    target.fillRect((cursor.col - 1) * 8 * scale, ((cursor.row - 1) * 16 + kCursorTop) * scale, 8 * scale, kCursorLines * scale);
  }

  function draw() {
    blinkTimer = 0;
    if (!frames) return;
    const now = performance.now();
    // Bare, the canvas is what tembrix-script's PNG holds: no cursor, and
    // blinking characters shown.
    const blinks = !bare;
    const charactersOn = !blinks || phaseOn(kCharacterFrames, now);
    drawFrame(frames.off && !charactersOn ? frames.off : frames.on, blinks && cursor && phaseOn(kCursorFrames, now));
    let next = Infinity;
    if (blinks && frames.off) next = msToChange(kCharacterFrames, now);
    if (blinks && cursor) next = Math.min(next, msToChange(kCursorFrames, now));
    if (next !== Infinity) blinkTimer = setTimeout(draw, next);
  }

  function show(on, off, width, height, cursorShown, row, col, colour, text, waitKind) {
    frames = {
      on: imageOf(HEAPU8, on, width, height),
      off: off ? imageOf(HEAPU8, off, width, height) : null,
    };
    cursor = cursorShown ? { row, col, colour } : null;
    const sizeChanged = frames.on.width !== (canvas.dataset.width | 0) || frames.on.height !== (canvas.dataset.height | 0);
    canvas.dataset.width = width;
    canvas.dataset.height = height;
    if (sizeChanged) placeScreen();
    if (blinkTimer) clearTimeout(blinkTimer);
    draw();
    showText(text);
    wait = kWaits[waitKind] || 'unmapped';
    // The defaults are read after the preface: the session holds a design
    // once the main menu has been shown.
    if (wait === 'menu-bar') designLoaded = true;
    canvas.dataset.wait = wait;
    $('keys-help').textContent = kKeyHelp[wait];
    if (!body.dataset.firstFrame) setState('firstFrame', String(Math.round(performance.now())));
  }

  function showText(text) {
    const lines = text.split('\n');
    if (lines.length && lines[lines.length - 1] === '') lines.pop();
    $('screen-text').textContent = lines.map((l) => l.replace(/\s+$/, '')).join('\n');
  }

  function screenSize() {
    return [Number(canvas.dataset.width) || 640, Number(canvas.dataset.height) || 400];
  }

  // Let F be the largest factor, in device pixels, at which the 640 x 480
  // screen fits the room left for it, N = floor(F): sharp at N when N >= 1
  // and N / F >= 0.7, else fitted at F. The text screen keeps the same
  // factor, so a chart and a menu stand at one size.
  function placeScreen() {
    const [width, height] = screenSize();
    const ratio = window.devicePixelRatio || 1;
    if (bare) {
      fit = null;
      canvas.width = width;
      canvas.height = height;
      canvas.style.width = width + 'px';
      canvas.style.height = height + 'px';
      if (frames) draw();
      return;
    }
    const box = $('screenbox');
    const full = document.fullscreenElement === box;
    const stacked = !full && window.matchMedia('(max-width: 900px)').matches;
    const side = $('side');
    const areaWidth = full ? window.innerWidth : stacked ? document.documentElement.clientWidth - 16
                                                         : window.innerWidth - side.offsetWidth - 48;
    const areaHeight = full ? window.innerHeight : window.innerHeight - (stacked ? 16 : 32);
    const F = Math.max(0.1, Math.min(areaWidth * ratio / 640, areaHeight * ratio / 480));
    const N = Math.floor(F);
    const choice = $('scaling').value;
    const sharp = choice === 'sharp' ? N >= 1 : choice === 'fit' ? false : N >= 1 && N / F >= 0.7;
    const scale = sharp ? N : F;
    fit = sharp ? null : { scale };
    canvas.width = sharp ? width : Math.round(width * scale);
    canvas.height = sharp ? height : Math.round(height * scale);
    const cssScale = scale / ratio;
    box.style.width = (640 * cssScale) + 'px';
    box.style.height = (480 * cssScale) + 'px';
    canvas.style.width = (width * cssScale) + 'px';
    canvas.style.height = (height * cssScale) + 'px';
    canvas.style.marginTop = ((480 - height) / 2 * cssScale) + 'px';
    canvas.classList.toggle('fitted', !sharp);
    box.dataset.scale = sharp ? String(N) : F.toFixed(3);
    box.dataset.room = String(Math.round(areaHeight));
    if (frames) draw();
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

  function sendKey(name) {
    if (!ended && !heldBack()) pushEvent('k' + name);
  }

  // Keys reach the program while the screen has the focus (or nothing
  // has); a focused button or field keeps its own keys.
  document.addEventListener('keydown', (event) => {
    const target = document.activeElement;
    if (target && target !== canvas && target !== body && target !== document.documentElement) return;
    const name = keyName(event);
    if (name === null || ended) return;
    event.preventDefault();
    sendKey(name);
  });

  // A press on the screen, in the screen's own pixels; the program maps it
  // to keys (ui/pointer_map.h). Held on a cross hair, it repeats.
  let repeatTimer = 0;
  function pressAt(event) {
    const rect = canvas.getBoundingClientRect();
    const [width, height] = screenSize();
    const x = Math.floor((event.clientX - rect.left) / rect.width * width);
    const y = Math.floor((event.clientY - rect.top) / rect.height * height);
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    if (!ended && !heldBack() && events.length === 0) pushEvent('p' + x + ',' + y);
  }

  function stopRepeat() {
    clearInterval(repeatTimer);
    repeatTimer = 0;
  }

  canvas.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    canvas.focus();
    event.preventDefault();
    pressAt(event);
    stopRepeat();
    if (wait === 'cross-hair') {
      const last = { clientX: event.clientX, clientY: event.clientY };
      if (canvas.setPointerCapture) canvas.setPointerCapture(event.pointerId);
      const move = (e) => { last.clientX = e.clientX; last.clientY = e.clientY; };
      canvas.addEventListener('pointermove', move);
      const up = () => {
        stopRepeat();
        canvas.removeEventListener('pointermove', move);
        canvas.removeEventListener('pointerup', up);
        canvas.removeEventListener('pointercancel', up);
      };
      canvas.addEventListener('pointerup', up);
      canvas.addEventListener('pointercancel', up);
      repeatTimer = setInterval(() => {
        if (wait === 'cross-hair' && body.dataset.program === 'waiting') pressAt(last);
      }, kRepeatMs);
    }
  });

  // ---- on-screen keys ----

  function wireOnScreenKeys() {
    const keys = $('onscreen');
    const coarse = window.matchMedia('(pointer: coarse)').matches && navigator.maxTouchPoints > 0;
    const toggle = $('show-keys');
    const setShown = (shown) => {
      keys.hidden = !shown;
      toggle.setAttribute('aria-pressed', String(shown));
      placeScreen();
    };
    setShown(coarse);
    toggle.addEventListener('click', () => setShown(keys.hidden));
    for (const button of keys.querySelectorAll('button[data-key]')) {
      button.addEventListener('click', () => sendKey(button.dataset.key));
    }
    // Letters and names go to the program one by one as they are typed in
    // the field, which opens the phone's own keyboard.
    const field = $('typing');
    field.addEventListener('input', () => {
      for (const ch of field.value) sendKey(ch);
      field.value = '';
    });
    field.addEventListener('keydown', (event) => {
      if (event.key === 'Enter' || event.key === 'Backspace' || event.key === 'Escape') {
        event.preventDefault();
        sendKey(event.key);
      }
    });
    const portrait = window.matchMedia('(orientation: portrait) and (max-width: 600px)');
    const hint = () => { $('portrait').hidden = !portrait.matches; };
    if (portrait.addEventListener) portrait.addEventListener('change', hint);
    hint();
  }

  // ---- the working directory, kept in IndexedDB file by file ----

  // The store holds one record per file (key: its path) and, under
  // kWriterKey, which tab writes. A tab writes only what it changed itself
  // since it last wrote or read: a file it never touched is never replaced
  // or removed, whatever this tab's copy of the folder holds.
  const kDbName = kWorkDir;
  const kDbVersion = 21;
  const kFiles = 'FILE_DATA';
  const kWriterKey = '#writer';
  const tabId = Math.random().toString(36).slice(2) + Date.now().toString(36);
  let db = null;
  let mode = 'memory';      // 'kept', 'copy', 'memory', 'taken-over'
  let holding = false;      // this tab holds the writer's lock
  let stored = new Map();   // name -> signature of what the store holds as this tab knows it
  let saving = false;
  let storeAllowed = !storeScripted;

  function setMode(m) {
    mode = m;
    setState('store', m);
  }

  // Staging files of a conversion or a write in progress (".NAME.part",
  // ".NAME.tmp-PID"): never kept, and removed by the writer at start.
  function isStaging(name) { return name.startsWith('.'); }

  function signatureOf(name) {
    const s = FS.stat(kWorkDir + '/' + name);
    return s.size + ':' + s.mtime.getTime();
  }

  function workFiles() {
    try {
      return FS.readdir(kWorkDir).filter((n) => {
        if (n === '.' || n === '..' || isStaging(n)) return false;
        return FS.isFile(FS.stat(kWorkDir + '/' + n).mode);
      }).sort();
    } catch (e) {
      return [];
    }
  }

  function pendingChanges() {
    const now = new Map(workFiles().map((n) => [n, signatureOf(n)]));
    const put = [...now].filter(([n, s]) => stored.get(n) !== s).map(([n]) => n);
    const gone = [...stored.keys()].filter((n) => !now.has(n));
    return { now, put, gone };
  }

  function request(r) {
    return new Promise((resolve, reject) => {
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
    });
  }

  function openDb() {
    return new Promise((resolve, reject) => {
      const r = indexedDB.open(kDbName, kDbVersion);
      r.onupgradeneeded = () => {
        const store = r.result.objectStoreNames.contains(kFiles) ? r.transaction.objectStore(kFiles)
                                                                   : r.result.createObjectStore(kFiles);
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
      };
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
      r.onblocked = () => reject(new Error('the store is blocked by another tab'));
    });
  }

  // Reads the stored files into the working directory.
  async function loadFiles() {
    const t = db.transaction(kFiles, 'readonly');
    const store = t.objectStore(kFiles);
    const [keys, values] = await Promise.all([request(store.getAllKeys()), request(store.getAll())]);
    stored = new Map();
    keys.forEach((key, i) => {
      if (typeof key !== 'string' || !key.startsWith(kWorkDir + '/')) return;
      const name = key.slice(kWorkDir.length + 1);
      const value = values[i];
      if (!value || !value.contents || name.includes('/') || isStaging(name)) return;
      FS.writeFile(kWorkDir + '/' + name, new Uint8Array(value.contents));
      const time = value.timestamp instanceof Date ? value.timestamp.getTime() : Number(value.timestamp) || Date.now();
      FS.utime(kWorkDir + '/' + name, time, time);
      stored.set(name, signatureOf(name));
    });
  }

  // Writes this tab's changes, in one transaction that first makes sure this
  // tab is still the writer: a tab taken over writes nothing.
  function writeChanges(changes) {
    return new Promise((resolve, reject) => {
      const t = db.transaction(kFiles, 'readwrite');
      const store = t.objectStore(kFiles);
      let refused = false;
      store.get(kWriterKey).onsuccess = (e) => {
        const writer = e.target.result;
        if (!writer || writer.tab !== tabId) {
          refused = true;
          t.abort();
          return;
        }
        for (const name of changes.put) {
          const path = kWorkDir + '/' + name;
          store.put({ timestamp: FS.stat(path).mtime, mode: 33206, contents: FS.readFile(path) }, path);
        }
        for (const name of changes.gone) store.delete(kWorkDir + '/' + name);
      };
      t.oncomplete = () => resolve(true);
      t.onabort = () => (refused ? resolve(false) : reject(t.error));
    });
  }

  function canWrite() { return mode === 'kept' && holding && storeAllowed; }

  function saveSoon() {
    if (saving) return;
    const changes = pendingChanges();
    if (!changes.put.length && !changes.gone.length) {
      setState('files', 'saved');
      return;
    }
    if (!canWrite()) {
      if (storeScripted && !storeAllowed && mode === 'kept') $('store-ask').hidden = false;
      setState('files', 'saved');
      return;
    }
    saving = true;
    setState('files', 'saving');
    writeChanges(changes).then((written) => {
      saving = false;
      if (!written) {
        takenOver();
        setState('files', 'saved');
        return;
      }
      for (const name of changes.put) stored.set(name, changes.now.get(name));
      for (const name of changes.gone) stored.delete(name);
      listFiles();
      saveSoon();
    }, (error) => {
      saving = false;
      report('Your files could not be kept in this browser (' + error + ').');
      setState('files', 'saved');
    });
  }

  // Removes stray staging files from the store: only the writer does, once
  // it holds the lock, so no other tab's conversion in progress is touched.
  async function removeStaging() {
    const t = db.transaction(kFiles, 'readwrite');
    const store = t.objectStore(kFiles);
    const keys = await request(store.getAllKeys());
    for (const key of keys) {
      if (typeof key === 'string' && key.startsWith(kWorkDir + '/') && isStaging(key.slice(kWorkDir.length + 1))) {
        store.delete(key);
      }
    }
    await new Promise((resolve) => { t.oncomplete = t.onabort = resolve; });
  }

  function claimWriter() {
    const t = db.transaction(kFiles, 'readwrite');
    t.objectStore(kFiles).put({ tab: tabId, beat: Date.now() }, kWriterKey);
    return new Promise((resolve, reject) => { t.oncomplete = resolve; t.onabort = () => reject(t.error); });
  }

  async function readWriter() {
    return request(db.transaction(kFiles, 'readonly').objectStore(kFiles).get(kWriterKey));
  }

  // One writer: through Web Locks where the browser has them, else by a
  // heartbeat in the store. Resolves once this tab holds the lock; until
  // then the page says another tab runs tembrix and offers to take over.
  function acquireLock() {
    return new Promise((resolve) => {
      const take = () => {
        holding = true;
        claimWriter().then(resolve, resolve);
      };
      const offer = (takeOver) => {
        setState('program', 'held');
        $('held').hidden = false;
        $('take-over').focus();
        $('take-over').onclick = () => {
          $('held').hidden = true;
          takeOver();
        };
      };
      if (navigator.locks) {
        const hold = (lock) => {
          if (!lock) return false;
          take();
          return new Promise(() => {});
        };
        const lost = (error) => { if (error && error.name === 'AbortError') takenOver(); };
        navigator.locks.request('tembrix-writer', { ifAvailable: true }, (lock) => {
          if (lock) return hold(lock);
          offer(() => navigator.locks.request('tembrix-writer', { steal: true }, hold).catch(lost));
          return null;
        }).catch(lost);
        return;
      }
      readWriter().then((writer) => {
        const busy = writer && writer.tab !== tabId && Date.now() - writer.beat < kStaleMs;
        const start = () => {
          take();
          heartbeat();
        };
        if (busy) offer(start);
        else start();
      }, () => resolve());
    });
  }

  function heartbeat() {
    const beat = setInterval(() => {
      if (!holding) {
        clearInterval(beat);
        return;
      }
      const t = db.transaction(kFiles, 'readwrite');
      const store = t.objectStore(kFiles);
      store.get(kWriterKey).onsuccess = (e) => {
        const writer = e.target.result;
        if (writer && writer.tab !== tabId) {
          clearInterval(beat);
          takenOver();
          return;
        }
        store.put({ tab: tabId, beat: Date.now() }, kWriterKey);
      };
    }, kHeartbeatMs);
  }

  function takenOver() {
    if (mode === 'taken-over') return;
    holding = false;
    setMode('taken-over');
    showCurtain('tembrix was taken over by another tab',
                'This tab keeps nothing more in the browser\'s store. Reload it to run tembrix here again.');
    report('Another tab took tembrix over: nothing this tab does is kept.');
  }

  // ---- the panel ----

  function listFiles() {
    const select = $('files');
    const chosen = select.value;
    const names = runtimeReady ? workFiles() : [];
    select.textContent = '';
    for (const name of names) {
      const option = document.createElement('option');
      option.value = option.textContent = name;
      select.appendChild(option);
    }
    if (names.includes(chosen)) select.value = chosen;
    else if (names.length) select.value = names[0];
    fileChosen();
  }

  // The files of the station a file belongs to: its CRS file and the four
  // PRB files named after it ("usata28.crs": usata28.PRB, usata43.PRB,
  // usatTWB.PRB, usatWBD.PRB, as the program names them).
  function stationFilesOf(name) {
    const files = workFiles();
    const lower = (n) => n.toLowerCase();
    const crs = kStationFile.test(name) ? name : files.find((n) => kStationFile.test(n) && stationFilesOfCrs(n, files).includes(name));
    if (!crs) return [];
    return stationFilesOfCrs(crs, files).filter((n) => files.map(lower).includes(lower(n)))
      .map((n) => files.find((f) => lower(f) === lower(n)));
  }

  function stationFilesOfCrs(crs, files) {
    const d = crs.indexOf('.') + 1;
    const lead = (n) => crs.slice(0, Math.max(0, n));
    const wanted = [crs, lead(d) + 'PRB', lead(d - 3) + '43.PRB', lead(d - 4) + 'TWB.PRB', lead(d - 4) + 'WBD.PRB'];
    return wanted.map((w) => files.find((f) => f.toLowerCase() === w.toLowerCase()) || w);
  }

  function fileChosen() {
    const name = $('files').value;
    $('download').disabled = $('delete').disabled = !name;
    $('download-station').disabled = !name || stationFilesOf(name).length < 2;
  }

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
  // characters, not hidden, not a name of the directory itself.
  function fileNameOf(name) {
    const base = name.split(/[\\/]/).pop();
    if (!base || base.startsWith('.') || /[\u0000-\u001f\u007f]/.test(base) || base.length > 200) return null;
    return base;
  }

  // Text as the program reads it: no NUL, no control byte but tab, line
  // ends, form feed and the Ctrl-Z that ends a file.
  function isText(bytes) {
    for (let i = 0; i < bytes.length; ++i) {
      const b = bytes[i];
      if (b < 32 && b !== 9 && b !== 10 && b !== 13 && b !== 12 && b !== 26) return false;
    }
    return true;
  }

  async function addFiles(list) {
    if (!runtimeReady) {
      queuedUploads.push(...list);
      report('The page is still loading: ' + list.map((f) => f.name).join(', ') + ' will be added once it has.');
      return;
    }
    const added = [];
    const notes = [];
    const conversions = [];
    for (const file of list) {
      const name = fileNameOf(file.name);
      if (!name) {
        notes.push('A file named "' + file.name + '" cannot be added.');
        continue;
      }
      if (file.size > kMaxUpload) {
        notes.push(name + ' is not added: at ' + Math.round(file.size / 1048576) + ' MB it is over the 64 MB a file may have here.');
        continue;
      }
      const bytes = new Uint8Array(await file.arrayBuffer());
      if (!isText(bytes)) {
        notes.push(name + ' is not added: it is not a text file, and tembrix reads only text.');
        continue;
      }
      FS.writeFile(kWorkDir + '/' + name, bytes);
      if (kWeatherFile.test(name)) {
        if (ended) {
          notes.push('tembrix has ended: start it again to convert ' + name + '.');
          continue;
        }
        notes.push('Converting ' + name + ' ...');
        conversions.push(kWorkDir + '/' + name);
        continue;
      }
      added.push(name);
      if (kStationFile.test(name)) {
        const buffer = Module._tembrix_name_buffer();
        stringToUTF8(name, buffer, 1024);
        const warning = UTF8ToString(Module._tembrix_check_station_file(buffer));
        if (warning) notes.push('Kept, but doubtful: ' + warning + '.');
      }
    }
    if (added.length) notes.unshift('Added to the working directory: ' + added.join(', ') + '.');
    report(notes.join(' '));
    listFiles();
    if (body.dataset.program !== 'running') saveSoon();
    // The program reports on each conversion itself, at once.
    for (const path of conversions) pushEvent('w' + path);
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

  function deleteChosen() {
    const name = $('files').value;
    if (!name) return;
    FS.unlink(kWorkDir + '/' + name);
    report(name + ' is deleted.');
    listFiles();
    saveSoon();
  }

  function downloadStation() {
    const names = stationFilesOf($('files').value);
    if (names.length < 2) return;
    const zip = storedZip(names.map((n) => ({ name: n, bytes: FS.readFile(kWorkDir + '/' + n),
                                              time: FS.stat(kWorkDir + '/' + n).mtime })));
    offer(new Blob([zip], { type: 'application/zip' }), names[0].replace(/\.[^.]*$/, '') + '.zip');
  }

  // ---- a ZIP archive of stored (uncompressed) entries ----

  const crcTable = (() => {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
      let c = n;
      for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      table[n] = c >>> 0;
    }
    return table;
  })();

  function crc32(bytes) {
    let c = 0xffffffff;
    for (let i = 0; i < bytes.length; ++i) c = crcTable[(c ^ bytes[i]) & 255] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }

  function dosTime(date) {
    const time = (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1);
    const day = ((Math.max(1980, date.getFullYear()) - 1980) << 9) | ((date.getMonth() + 1) << 5) | date.getDate();
    return [time, day];
  }

  function storedZip(entries) {
    const encoder = new TextEncoder();
    const parts = [];
    const central = [];
    let offset = 0;
    for (const e of entries) {
      const name = encoder.encode(e.name);
      const crc = crc32(e.bytes);
      const [time, day] = dosTime(e.time);
      const header = (signature, extra) => {
        const h = new DataView(new ArrayBuffer(extra ? 46 : 30));
        let at = 0;
        const u32 = (v) => { h.setUint32(at, v, true); at += 4; };
        const u16 = (v) => { h.setUint16(at, v, true); at += 2; };
        u32(signature);
        if (extra) u16(20);
        u16(20); u16(0x0800); u16(0); u16(time); u16(day);
        u32(crc); u32(e.bytes.length); u32(e.bytes.length); u16(name.length); u16(0);
        if (extra) { u16(0); u16(0); u16(0); u32(0); u32(offset); }
        return new Uint8Array(h.buffer);
      };
      const local = header(0x04034b50, false);
      parts.push(local, name, e.bytes);
      central.push(header(0x02014b50, true), name);
      offset += local.length + name.length + e.bytes.length;
    }
    const centralSize = central.reduce((n, p) => n + p.length, 0);
    const end = new DataView(new ArrayBuffer(22));
    end.setUint32(0, 0x06054b50, true);
    end.setUint16(8, entries.length, true);
    end.setUint16(10, entries.length, true);
    end.setUint32(12, centralSize, true);
    end.setUint32(16, offset, true);
    const all = [...parts, ...central, new Uint8Array(end.buffer)];
    const out = new Uint8Array(all.reduce((n, p) => n + p.length, 0));
    let at = 0;
    for (const p of all) { out.set(p, at); at += p.length; }
    return out;
  }

  // ---- the design, when the page is left ----

  function fileBytes(path) {
    try { return FS.readFile(path); } catch (e) { return null; }
  }

  function sameBytes(a, b) {
    if (!a || !b || a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }

  // Whether the defaults Quit would write differ from the stored ones (the
  // shipped ones when none are stored yet).
  function designChanged() {
    if (!designLoaded || ended || mode !== 'kept' || !Module._tembrix_write_design(0)) return false;
    const kept = fileBytes(kWorkDir + '/tembrix.dft') || fileBytes('/stations/tembrix.dft');
    return !sameBytes(fileBytes(kScratchDir + '/tembrix.dft'), kept);
  }

  function keepDesign() {
    if (!designLoaded || ended || !Module._tembrix_write_design(1)) {
      report('There is no design to keep now.');
      return;
    }
    report(mode === 'kept' ? 'Your design is kept, as Quit keeps it.'
                           : 'Your design is written, but this tab keeps nothing in the browser\'s store.');
    listFiles();
    saveSoon();
  }

  function leaving(event) {
    if (!designChanged()) return undefined;
    event.preventDefault();
    event.returnValue = 'Your design has changed since it was last kept. Leave without keeping it?';
    return event.returnValue;
  }

  // ---- curtains over the screen ----

  function showCurtain(title, text, button) {
    $('curtain-title').textContent = title;
    $('curtain-text').textContent = text;
    const again = $('start-again');
    again.hidden = !button;
    $('curtain').hidden = false;
    if (button) again.focus();
  }

  function wireButtons() {
    const input = $('upload');
    $('add').addEventListener('click', () => input.click());
    input.addEventListener('change', () => {
      const files = [...input.files];
      input.value = '';
      addFiles(files);
    });
    $('files').addEventListener('change', fileChosen);
    $('download').addEventListener('click', () => {
      const name = $('files').value;
      if (name) offer(new Blob([FS.readFile(kWorkDir + '/' + name)]), name);
    });
    $('delete').addEventListener('click', deleteChosen);
    $('download-station').addEventListener('click', downloadStation);
    $('png').addEventListener('click', savePng);
    // After a click with the mouse, keys go to the program again; a button
    // reached with Tab keeps the focus.
    for (const button of document.querySelectorAll('#side button')) {
      button.addEventListener('pointerup', (event) => { if (event.pointerType === 'mouse') canvas.focus(); });
    }
    $('keep').addEventListener('click', keepDesign);
    $('scaling').addEventListener('change', placeScreen);
    $('fullscreen').addEventListener('click', () => {
      if (document.fullscreenElement) document.exitFullscreen();
      else if (!$('screenbox').requestFullscreen) report('This browser will not show the screen full size.');
      else $('screenbox').requestFullscreen().then(() => canvas.focus(), () => report('This browser will not show the screen full size.'));
    });
    document.addEventListener('fullscreenchange', placeScreen);
    $('start-again').addEventListener('click', () => {
      const url = new URL(location.href);
      url.searchParams.delete('keys');
      url.searchParams.delete('store');
      location.href = url.toString();
    });
    $('store-yes').addEventListener('click', () => {
      storeAllowed = true;
      $('store-ask').hidden = true;
      report('The files this link\'s keys changed are kept.');
      saveSoon();
    });
    $('store-no').addEventListener('click', () => {
      $('store-ask').hidden = true;
      setMode('copy');
      report('Nothing of this link\'s run is kept: it runs on a copy of your files.');
    });
    $('remove-defaults').addEventListener('click', async () => {
      $('bad-defaults').hidden = true;
      try { FS.unlink(kWorkDir + '/tembrix.dft'); } catch (e) { /* already gone */ }
      if (canWrite()) await writeChanges(pendingChanges()).catch(() => false);
      location.reload();
    });
    window.addEventListener('resize', placeScreen);
    window.addEventListener('beforeunload', leaving);
    // Where a browser sends only pagehide, the design is kept as Quit would.
    if (!('onbeforeunload' in window)) {
      window.addEventListener('pagehide', () => { if (designChanged()) keepDesign(); });
    }
  }

  // ---- start and end ----

  function programEnded(quit, error) {
    ended = true;
    stopRepeat();
    setState('program', 'ended');
    saveSoon();
    if (error && runtimeReady && fileBytes(kWorkDir + '/tembrix.dft') && mode !== 'copy') {
      $('bad-defaults').hidden = false;
      $('remove-defaults').focus();
    }
    const kept = mode === 'copy' ? ': it ran on a copy of your files, and nothing of the run is kept'
                                 : quit && mode === 'kept' ? ' and your defaults are kept' : '';
    report(error ? 'tembrix has ended: ' + error : 'tembrix has ended' + kept + '.');
    if (!bare) showCurtain('tembrix has ended', error ? error : 'The program has ended' + kept + '.', true);
  }

  function heldBack() { return body.dataset.program === 'held'; }

  function programArguments() {
    const args = [];
    if (scripted) args.push('--keys', params.get('keys'));
    const date = params.get('date');
    if (date) args.push('--date', date);
    if (params.get('mono') === '1') args.push('--mono');
    return args;
  }

  if (bare) body.classList.add('bare');
  wireButtons();
  wireOnScreenKeys();
  placeScreen();
  canvas.focus();

  Module.arguments = programArguments();
  Module.print = (text) => console.log(text);
  Module.printErr = (text) => {
    console.error(text);
    report(text);
  };
  // The loader's progress through the page's files.
  Module.setStatus = (text) => {
    const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
    const bar = $('loading');
    if (m) {
      bar.max = Number(m[2]);
      bar.value = Number(m[1]);
    }
    if (!text) bar.hidden = true;
  };
  Module.monitorRunDependencies = (left) => { if (left === 0) $('loading').hidden = true; };

  // The files the program starts on: the store's (kept, or a link's copy),
  // else the page's own for as long as it is open.
  async function startFiles() {
    if (!window.indexedDB) {
      setMode('memory');
      report('This browser keeps no files for pages: tembrix runs on files that last until the page is closed.');
      return;
    }
    let answered = false;
    const timeout = new Promise((resolve) => setTimeout(resolve, kStorageWaitMs));
    // Some browsers never answer IndexedDB (Chromium's own headless
    // screenshots under virtual time, for one): the program starts anyway,
    // on files of this page only.
    const opened = openDb().then((d) => { answered = true; db = d; }, (e) => { answered = true; throw e; });
    try {
      await Promise.race([opened, timeout]);
    } catch (e) {
      setMode('memory');
      report('Your files cannot be kept in this browser (' + e + '); they last until the page is closed.');
      return;
    }
    if (!answered || !db) {
      setMode('memory');
      report('Your files cannot be kept in this browser (its storage does not answer); they last until the page is closed.');
      return;
    }
    if (scripted && !storeScripted) {
      setMode('copy');
      await loadFiles();
      report('This link\'s keys run on a copy of your files: nothing of this run is kept.');
      return;
    }
    await acquireLock();
    if (mode === 'taken-over') return;
    setMode('kept');
    await removeStaging();
    await loadFiles();
    $('held').hidden = true;
    if (storeScripted) report('This link\'s keys run on your files; you are asked before anything is kept.');
  }

  (Module.preRun = Module.preRun || []).push(() => {
    FS.mkdir(kWorkDir);
    FS.mkdir(kScratchDir);
    addRunDependency('tembrix-files');
    startFiles().catch((e) => {
      setMode('memory');
      report('Your files cannot be kept in this browser (' + e + '); they last until the page is closed.');
    }).finally(() => {
      removeRunDependency('tembrix-files');
    });
  });
  Module.onRuntimeInitialized = () => {
    // The shipped stations are read-only beside the working directory.
    for (const dir of ['/stations', '/fonts']) {
      for (const name of FS.readdir(dir)) if (name !== '.' && name !== '..') FS.chmod(dir + '/' + name, 0o444);
      FS.chmod(dir, 0o555);
    }
    runtimeReady = true;
    setState('program', 'running');
    listFiles();
    if (queuedUploads.length) addFiles(queuedUploads.splice(0));
  };

  return { show, takeEvent, waitEvent, report, programEnded };
})();

Module.tembrixPage = tembrixPageSetup;

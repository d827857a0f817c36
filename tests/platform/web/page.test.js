// The browser page in headless Chromium, held to tembrix-script: the same
// key script gives the same pixels, real key events reach the program, a
// design saved with Quit survives a reload, an uploaded weather file becomes
// a station. Run by scripts/test-web, which builds what it needs and sets
// TEMBRIX_WEB_DIR (the page), TEMBRIX_BIN_DIR (tembrix-script, tembrix-prep)
// and NODE_PATH (puppeteer-core); TEMBRIX_WEB_KEEP=DIR keeps the page's
// screenshots there, to look at when a comparison fails.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { execFile, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { promisify } = require('node:util');
const puppeteer = require('puppeteer-core');

const pageDir = process.env.TEMBRIX_WEB_DIR;
const binDir = process.env.TEMBRIX_BIN_DIR;
const fixtures = path.join(__dirname, '..', '..', 'fixtures');
const date = '12-23-2026';

const kCumulativeKeys = '{Enter}5{Enter}d{Enter}{Right}{Right}{Right}{Up}{Right}{Left}';
const kJoint = '5{Enter}a{Enter}1{Enter}';
const kJointKeys = '{Enter}' + kJoint;

// ---- tembrix-script and tembrix-prep ----

function tempDir() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'tembrix-web-'));
}

function scriptRun(keys, dir = tempDir()) {
  const png = path.join(dir, 'screen.png');
  execFileSync(path.join(binDir, 'tembrix-script'), ['--dir', dir, '--date', date, '--keys', keys, '--png', png]);
  return { png: fs.readFileSync(png), dir };
}

// ---- the page ----

const mimeTypes = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                    '.data': 'application/octet-stream' };

function serve(dir) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(dir, path.basename(name));
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, { 'Content-Type': mimeTypes[path.extname(file)] || 'application/octet-stream' });
      response.end(bytes);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error('no chromium on PATH (scripts/install-deps --web installs it)');
}

let server;
let browser;
let origin;

test.before(async () => {
  server = await serve(pageDir);
  origin = 'http://127.0.0.1:' + server.address().port;
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  // Chromium will not start as root inside its sandbox.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args });
});

test.after(async () => {
  await browser?.close();
  server?.close();
});

// A page in a browser profile of its own (its own IndexedDB), 640 x 480 at
// one device pixel per pixel.
async function openPage(query, context) {
  const page = await (context || browser).newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.errors = errors;
  await page.setViewport({ width: 640, height: 480, deviceScaleFactor: 1 });
  await page.goto(origin + '/index.html' + query);
  await settled(page);
  return page;
}

// Until the program waits for a key and the files are saved.
async function settled(page) {
  await page.waitForFunction(
    () => ['waiting', 'ended'].includes(document.body.dataset.program) && document.body.dataset.files === 'saved',
    { timeout: 20000 });
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

function bareQuery(keys) {
  return '?bare=1&date=' + date + '&keys=' + encodeURIComponent(keys);
}

async function screenshot(page) {
  const size = await page.evaluate(() => [document.getElementById('screen').width, document.getElementById('screen').height]);
  return page.screenshot({ clip: { x: 0, y: 0, width: size[0], height: size[1] } });
}

// Both PNGs decoded by the browser: their sizes and how many pixels differ,
// b first scaled by a whole factor without smoothing.
async function comparePngs(a, b, scale = 1) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(async (a64, b64, scale) => {
      async function pixels(b64, scale) {
        const image = new Image();
        image.src = 'data:image/png;base64,' + b64;
        await image.decode();
        const canvas = document.createElement('canvas');
        canvas.width = image.width * scale;
        canvas.height = image.height * scale;
        const context = canvas.getContext('2d');
        context.imageSmoothingEnabled = false;
        context.drawImage(image, 0, 0, canvas.width, canvas.height);
        return { width: canvas.width, height: canvas.height, data: context.getImageData(0, 0, canvas.width, canvas.height).data };
      }
      const [x, y] = [await pixels(a64, 1), await pixels(b64, scale)];
      let differ = 0;
      const box = [Infinity, Infinity, -1, -1];
      if (x.width === y.width && x.height === y.height) {
        for (let i = 0; i < x.data.length; i += 4) {
          if (x.data[i] === y.data[i] && x.data[i + 1] === y.data[i + 1] && x.data[i + 2] === y.data[i + 2]) continue;
          ++differ;
          const px = (i / 4) % x.width, py = Math.floor(i / 4 / x.width);
          box[0] = Math.min(box[0], px); box[1] = Math.min(box[1], py);
          box[2] = Math.max(box[2], px); box[3] = Math.max(box[3], py);
        }
      }
      return { a: [x.width, x.height], b: [y.width, y.height], differ, box: differ ? box : [] };
    }, a.toString('base64'), b.toString('base64'), scale);
  } finally {
    await page.close();
  }
}

async function assertSameScreen(page, expectedPng, what) {
  const shot = await screenshot(page);
  if (process.env.TEMBRIX_WEB_KEEP) fs.writeFileSync(path.join(process.env.TEMBRIX_WEB_KEEP, what.replace(/\W+/g, '-') + '.png'), shot);
  const result = await comparePngs(shot, expectedPng);
  assert.deepEqual(result.a, result.b, what + ': sizes');
  assert.equal(result.differ, 0, what + ': pixels that differ from tembrix-script, within x, y ' + result.box);
}

const kKeyNames = { Enter: 'Enter', Esc: 'Escape', Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft',
                    Right: 'ArrowRight', PgUp: 'PageUp', PgDn: 'PageDown' };

// Types a key script (of the names above and plain characters) as key events.
async function typeScript(page, keys) {
  for (const [, name, character] of keys.matchAll(/\{(\w+)\}|(.)/g)) {
    await page.keyboard.press(name ? kKeyNames[name] : character);
  }
}

// ---- the tests ----

test('the preface shows within a second of the page load, as tembrix-script draws it', async (t) => {
  const page = await openPage('?bare=1&date=' + date);
  const firstFrame = Number(await page.evaluate(() => document.body.dataset.firstFrame));
  t.diagnostic('first frame ' + firstFrame + ' ms after the start of the page load');
  assert.ok(firstFrame > 0 && firstFrame < 1000, 'first frame after ' + firstFrame + ' ms');
  await assertSameScreen(page, scriptRun('').png, 'preface');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a key script in the address gives tembrix-script screens pixel for pixel', async (t) => {
  for (const [what, keys] of [['main screen', '{Enter}'], ['joint map', kJointKeys],
                              ['cumulative chart after cross-hair moves', kCumulativeKeys]]) {
    await t.test(what, async () => {
      const page = await openPage(bareQuery(keys));
      await assertSameScreen(page, scriptRun(keys).png, what);
      await page.close();
    });
  }
});

test('a date that is no day of the calendar is refused with a message, as tembrix-script refuses it', async () => {
  for (const bad of ['13-45-2026', '2026-12-23']) {
    const page = await openPage('?bare=1&keys=%7BEnter%7D&date=' + bad);
    assert.equal(await page.$eval('#status', (e) => e.textContent),
                 'date: ' + bad + ' is no day of the calendar (MM-DD-YYYY); today\'s is shown');
    await page.close();
  }
});

// Chromium's own screenshot, without a driver: its virtual time runs the
// program, but its IndexedDB never answers.
test('Chromium\'s own headless screenshot of a 640 x 480 window equals tembrix-script\'s PNG', async () => {
  const dir = tempDir();
  const shot = path.join(dir, 'shot.png');
  const args = ['--headless', '--disable-gpu', '--hide-scrollbars', '--user-data-dir=' + path.join(dir, 'profile'),
                '--window-size=640,480', '--force-device-scale-factor=1', '--virtual-time-budget=15000',
                '--screenshot=' + shot, origin + '/index.html' + bareQuery(kJointKeys)];
  if (process.getuid?.() === 0) args.unshift('--no-sandbox');
  // Not execFileSync: this process serves the page.
  await promisify(execFile)(chromiumPath(), args, { timeout: 60000 });
  const result = await comparePngs(fs.readFileSync(shot), scriptRun(kJointKeys).png);
  assert.deepEqual(result.a, result.b, 'sizes');
  assert.equal(result.differ, 0, 'pixels that differ from tembrix-script, within x, y ' + result.box);
});

test('real key events reach the program, which sleeps while it waits for one', async (t) => {
  const page = await openPage('?bare=1&date=' + date);
  await typeScript(page, kCumulativeKeys);
  await settled(page);
  await assertSameScreen(page, scriptRun(kCumulativeKeys).png, 'cumulative chart through keyboard events');
  // Nothing blinks on the chart: a program waiting for a key costs no time.
  const busy = async () => (await page.metrics()).TaskDuration;
  const before = await busy();
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const spent = (await busy()) - before;
  t.diagnostic('tasks of the idle page: ' + (spent * 1000).toFixed(1) + ' ms in a second');
  assert.ok(spent < 0.05, 'the idle page ran tasks for ' + spent + ' s in a second');
  await page.close();
});

// How often, sampled every 10 ms for 1.1 s, the canvas rectangle went from
// holding bright pixels to not holding them or back.
async function blinkChanges(page, rect) {
  return page.evaluate(async (rect) => {
    const canvas = document.getElementById('screen');
    const context = canvas.getContext('2d');
    // In the canvas's own pixels, which a fitted screen scales.
    const [x, y, width, height] = rect.map((v) => Math.round(v * canvas.width / Number(canvas.dataset.width)));
    const lit = () => context.getImageData(x, y, width, height).data.some((v, i) => i % 4 !== 3 && v > 0x80);
    let changes = 0;
    let last = lit();
    for (const end = performance.now() + 1100; performance.now() < end;) {
      await new Promise((resolve) => setTimeout(resolve, 10));
      const now = lit();
      if (now !== last) ++changes;
      last = now;
    }
    return changes;
  }, rect);
}

test('blinking characters and the cursor blink at the PC\'s rate', async () => {
  // A refused value is shown blinking on row 24 (about 1.9 Hz: a change every 267 ms).
  const page = await openPage('?date=' + date + '&keys=' + encodeURIComponent('{Enter}2{Enter}1{Enter}60{Enter}'));
  const characters = await blinkChanges(page, [16 * 8, 23 * 16, 40 * 8, 16]);
  assert.ok(characters >= 3 && characters <= 5, characters + ' changes of the blinking message in 1.1 s');
  // The cursor of a prompt (3.75 Hz: a change every 133 ms), on row 17 after the User question.
  await page.goto(origin + '/index.html?date=' + date + '&keys=' + encodeURIComponent('{Enter}{Enter}l{Enter}'));
  await settled(page);
  const cursor = await blinkChanges(page, [36 * 8, 16 * 16 + 13, 8, 2]);
  assert.ok(cursor >= 6 && cursor <= 10 && cursor > characters, cursor + ' changes of the cursor in 1.1 s');
  await page.close();
});

test('beside the buttons the screen is scaled by the largest whole factor, its pixels sharp', async () => {
  const page = await (await browser.newPage());
  await page.setViewport({ width: 1600, height: 1010, deviceScaleFactor: 1 });
  await page.goto(origin + '/index.html?date=' + date + '&keys=' + encodeURIComponent(kJointKeys));
  await settled(page);
  assert.equal(await page.evaluate(() => document.getElementById('screenbox').dataset.scale), '2');
  const box = await (await page.$('#screen')).boundingBox();
  const shot = await page.screenshot({ clip: box });
  const result = await comparePngs(shot, scriptRun(kJointKeys).png, 2);
  assert.deepEqual(result.a, [1280, 960]);
  assert.equal(result.differ, 0, 'pixels that differ from tembrix-script at twice the size, within x, y ' + result.box);
  await page.close();
});

test('Dos shows a notice and List a viewer of the page, and both return to the menu', async () => {
  const page = await openPage('?bare=1&date=' + date + '&keys=' + encodeURIComponent('{Enter}'));
  const menu = await screenshot(page);
  await page.keyboard.press('7');
  await page.keyboard.press('Enter');
  await settled(page);
  const notice = await screenshot(page);
  assert.notEqual((await comparePngs(notice, menu)).differ, 0, 'Dos shows a notice');
  await page.keyboard.press('x');
  await settled(page);
  // The List entry on the station's data file: the viewer, scrolled, then Esc.
  await typeScript(page, '6{Enter}3{Enter}');
  await settled(page);
  const viewer = await screenshot(page);
  await page.keyboard.press('PageDown');
  await settled(page);
  assert.notEqual((await comparePngs(await screenshot(page), viewer)).differ, 0, 'PgDn scrolls the viewer');
  await page.keyboard.press('Escape');
  await settled(page);
  await assertSameScreen(page, scriptRun('{Enter}7{Enter}x6{Enter}3{Enter}').png, 'back at the menu');
  await page.close();
});

test('a design saved with Quit is there after a reload', async () => {
  const context = await browser.createBrowserContext();
  const keys = '{Enter}{Enter}{Down}{Down}{Enter}{Left}{Enter}';
  // A link's keys keep nothing unless the link asks to and the user agrees.
  const page = await openPage('?date=' + date + '&store=1&keys=' + encodeURIComponent(keys), context);
  assert.equal(await page.evaluate(() => document.body.dataset.program), 'ended');
  await page.waitForSelector('#store-ask:not([hidden])');
  await page.click('#store-yes');
  await settled(page);
  const expected = scriptRun(keys);
  await page.goto(origin + '/index.html' + bareQuery('{Enter}'));
  await settled(page);
  const saved = Buffer.from(await page.evaluate(() => Array.from(FS.readFile('/tembrix/tembrix.dft'))));
  assert.deepEqual(saved, fs.readFileSync(path.join(expected.dir, 'tembrix.dft')));
  await assertSameScreen(page, scriptRun('{Enter}', expected.dir).png, 'main screen after the reload');
  await context.close();
});

test('an uploaded weather file becomes a station with the joint map of tembrix-prep\'s files', async () => {
  const context = await browser.createBrowserContext();
  const weather = path.join(fixtures, 'weather', 'USA_TX_Houston.epw');
  const page = await openPage('?bare=1&date=' + date, context);
  const input = await page.$('#upload');
  await input.uploadFile(weather);
  await page.waitForFunction(() => /usata28\.crs/.test(document.getElementById('status').textContent), { timeout: 20000 });
  const keys = '{Enter}{Enter}l{Enter}usata28.crs{Enter}' + kJoint;
  const prepped = tempDir();
  execFileSync(path.join(binDir, 'tembrix-prep'), ['--station', 'usat', '--out', prepped, weather]);
  // A space passes the conversion's summary.
  await typeScript(page, ' ' + keys);
  await settled(page);
  await assertSameScreen(page, scriptRun(keys, prepped).png, 'joint map of the uploaded station');
  await context.close();
});

test('an uploaded weather file\'s summary shows until a key, as City / User shows it, then the screen before', async () => {
  const context = await browser.createBrowserContext();
  const weather = path.join(fixtures, 'weather', 'USA_TX_Houston.epw');
  const page = await openPage('?bare=1&date=' + date, context);
  await page.focus('#screen');
  await typeScript(page, '{Enter}');
  await settled(page);
  const before = await screenshot(page);
  await upload(page, weather);
  assert.match(await page.$eval('#status', (e) => e.textContent), /USA_TX_Houston\.epw is the station usat/);
  assert.match((await screenRows(page))[1], /Weather file USA_TX_Houston\.epw converted/);
  // The program's summary of the same file; only its row 22, which offers
  // key A, may differ: City / User offers it, an upload does not.
  const dir = tempDir();
  fs.copyFileSync(weather, path.join(dir, 'USA_TX_Houston.epw'));
  const program = scriptRun('{Enter}{Enter}l{Enter}USA_TX_Houston.epw{Enter}{Enter}{Enter}', dir).png;
  const summary = await comparePngs(await screenshot(page), program);
  assert.deepEqual(summary.a, summary.b, 'sizes');
  assert.ok(summary.differ === 0 || (summary.box[1] >= 21 * 16 && summary.box[3] < 22 * 16),
            'pixels that differ from City / User\'s summary beyond row 22, within x, y ' + summary.box);
  await page.keyboard.press('Space');
  await settled(page);
  const back = await comparePngs(await screenshot(page), before);
  assert.equal(back.differ, 0, 'pixels that differ from the screen before the upload, within x, y ' + back.box);
  await context.close();
});

test('the buttons add a station file, download it again and save the screen as a PNG', async () => {
  const page = await openPage('?date=' + date + '&keys=' + encodeURIComponent(kJointKeys));
  const downloads = tempDir();
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  const downloaded = async (pattern) => {
    for (let i = 0; i < 100; ++i) {
      const name = fs.readdirSync(downloads).find((n) => pattern.test(n));
      if (name) return fs.readFileSync(path.join(downloads, name));
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    throw new Error('nothing downloaded like ' + pattern);
  };

  await page.click('#png');
  const png = await downloaded(/^tembrix-\d{8}-\d{6}\.png$/);
  assert.equal((await comparePngs(png, scriptRun(kJointKeys).png)).differ, 0, 'the saved PNG is tembrix-script\'s');

  const station = path.join(tempDir(), 'mine.crs');
  fs.copyFileSync(path.join(fixtures, 'charts', 'joint.crs'), station);
  await (await page.$('#upload')).uploadFile(station);
  await page.waitForFunction(() => [...document.querySelectorAll('#files option')].some((o) => o.value === 'mine.crs'));
  await page.select('#files', 'mine.crs');
  await page.click('#download');
  assert.deepEqual(await downloaded(/^mine\.crs$/), fs.readFileSync(station));
  await page.close();
});

// ---- pointer, layout, store and panel ----

// The screen's text as the page mirrors it, row by row.
async function screenRows(page) {
  return (await page.$eval('#screen-text', (e) => e.textContent)).split('\n');
}

// A click at a cell (row, column from 1) of a bare page's canvas.
async function clickCell(page, row, col) {
  const box = await (await page.$('#screen')).boundingBox();
  const [width, height] = await page.evaluate(() => [document.getElementById('screen').dataset.width,
                                                     document.getElementById('screen').dataset.height].map(Number));
  await page.mouse.click(box.x + (col - 0.5) * 8 * box.width / width, box.y + (row - 0.5) * 16 * box.height / height);
  await settled(page);
}

// Where a text first stands on the screen: [row, column] from 1.
async function cellOfText(page, text) {
  const rows = await screenRows(page);
  const row = rows.findIndex((r) => r.includes(text));
  assert.ok(row >= 0, text + ' is not on the screen');
  return [row + 1, [...rows[row].slice(0, rows[row].indexOf(text))].length + 1];
}

const kBar = ['City', 'Prod.Space', 'Fan', 'AWS', 'Run', 'List', 'Dos', 'Preface', 'Quit'];

test('a click on each bar entry and on each pull-down item gives the screen of its keys', async (t) => {
  const page = await openPage(bareQuery('{Enter}'));
  // The page's own screens (Dos's notice, List's viewer) are held to the same keys typed on the page.
  const expected = async (keys, own) => {
    if (!own) return scriptRun(keys).png;
    const other = await openPage(bareQuery(keys));
    const shot = await screenshot(other);
    await other.close();
    return shot;
  };
  for (let entry = 1; entry <= kBar.length; ++entry) {
    await t.test('bar entry ' + kBar[entry - 1], async () => {
      await page.goto(origin + '/index.html' + bareQuery('{Enter}'));
      await settled(page);
      const [row, col] = await cellOfText(page, kBar[entry - 1]);
      await clickCell(page, row, col + 1);
      await assertSameScreen(page, await expected('{Enter}' + entry + '{Enter}', entry === 7), kBar[entry - 1]);
    });
  }
  for (const entry of [1, 4, 5, 6]) {
    await page.goto(origin + '/index.html' + bareQuery('{Enter}' + entry + '{Enter}'));
    await settled(page);
    const rows = await screenRows(page);
    const left = [...rows[0]].indexOf('\u2502') + 1;
    let items = 0;
    while (!rows[2 + items].slice(left - 1).startsWith('\u2514')) ++items;
    for (let item = 1; item <= items; ++item) {
      await t.test(kBar[entry - 1] + ' item ' + item, async () => {
        await page.goto(origin + '/index.html' + bareQuery('{Enter}' + entry + '{Enter}'));
        await settled(page);
        await clickCell(page, 2 + item, left + 3);
        // The menu opens on its last item: Down i times reaches item i.
        const keys = '{Enter}' + entry + '{Enter}' + '{Down}'.repeat(item) + '{Enter}';
        await assertSameScreen(page, await expected(keys, entry === 6), kBar[entry - 1] + ' item ' + item);
      });
    }
  }
  await page.close();
});

test('on a phone a tap leaves the preface and the on-screen keys open the joint map, nothing wider than the page', async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await page.goto(origin + '/index.html?date=' + date);
  await settled(page);
  assert.equal(await page.$eval('#onscreen', (e) => e.hidden), false, 'the on-screen keys are shown on a touch screen');
  assert.match(await page.$eval('#keys-help', (e) => e.textContent), /Press Enter to begin/);
  await page.tap('#screen');
  await settled(page);
  assert.match((await screenRows(page))[0], /City\s+Prod\.Space/);
  for (const key of ['5', 'Enter', '1', 'Enter', '1', 'Enter']) {
    await page.tap('#onscreen button[data-key="' + key + '"]');
    await settled(page);
  }
  const script = tempDir();
  execFileSync(path.join(binDir, 'tembrix-script'), ['--dir', script, '--date', date, '--keys', '{Enter}5{Enter}1{Enter}1{Enter}',
                                                   '--text', path.join(script, 'screen.txt')]);
  const expected = fs.readFileSync(path.join(script, 'screen.txt'), 'utf8').split('\n').map((l) => l.replace(/\s+$/, ''));
  assert.deepEqual((await screenRows(page)).slice(0, 30), expected.slice(0, 30));
  const widths = await page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.clientWidth]);
  assert.ok(widths[0] <= widths[1], 'the page is ' + widths[0] + ' px wide in a window of ' + widths[1]);
  await context.close();
});

test('at 800 x 600 and 1920 x 960 the screen fits, and fills 90 % of the height left for it at 1920 x 960', async () => {
  const page = await browser.newPage();
  for (const [width, height] of [[800, 600], [1920, 960]]) {
    await page.setViewport({ width, height, deviceScaleFactor: 1 });
    await page.goto(origin + '/index.html?date=' + date + '&keys=' + encodeURIComponent(kJointKeys));
    await settled(page);
    const box = await (await page.$('#screenbox')).boundingBox();
    const room = Number(await page.$eval('#screenbox', (e) => e.dataset.room));
    const wide = await page.evaluate(() => document.documentElement.scrollWidth);
    assert.ok(box.x >= 0 && box.x + box.width <= width && wide <= width, width + ' x ' + height + ': cut off');
    if (width === 1920) assert.ok(box.height >= 0.9 * room, 'the screen is ' + box.height + ' px high of ' + room);
    assert.equal(await page.$eval('#onscreen', (e) => getComputedStyle(e).display), 'none', 'no on-screen keys without touch');
    // Every control of the panel can be reached.
    for (const id of ['add', 'download-station', 'keep', 'png']) {
      const b = await (await page.$('#' + id)).boundingBox();
      assert.ok(b && b.x >= 0 && b.x + b.width <= width, width + ' x ' + height + ': #' + id + ' cut off');
    }
  }
  // At 1920 x 960 the rule fits the screen at 1.93; "Sharp" draws it at 1 instead, "Fit" again fitted.
  assert.equal(await page.$eval('#screenbox', (e) => e.dataset.scale), '1.933');
  await page.select('#scaling', 'sharp');
  assert.equal(await page.$eval('#screenbox', (e) => e.dataset.scale), '1');
  assert.equal(await page.$eval('#screen', (e) => e.width), 640);
  await page.select('#scaling', 'fit');
  assert.equal(await page.$eval('#screen', (e) => [e.width, e.height].join(' x ')), '1237 x 928');
  await page.close();
});

test('the screen\'s text is in #screen-text: the main menu and the joint map\'s WEI line', async () => {
  const page = await openPage(bareQuery('{Enter}'));
  const menu = await screenRows(page);
  assert.equal(menu.length, 25);
  assert.match(menu[0], /^ {2}City {2}Prod\.Space {2}Fan {2}AWS {2}Run {2}List {2}Dos {2}Preface {2}Quit/);
  await page.goto(origin + '/index.html' + bareQuery(kJointKeys));
  await settled(page);
  const map = await screenRows(page);
  assert.equal(map.length, 30);
  const dir = tempDir();
  execFileSync(path.join(binDir, 'tembrix-script'), ['--dir', dir, '--date', date, '--keys', kJointKeys, '--text', path.join(dir, 't')]);
  const wei = fs.readFileSync(path.join(dir, 't'), 'utf8').split('\n').find((l) => /WEI/.test(l)).replace(/\s+$/, '');
  assert.ok(map.includes(wei), 'no line ' + wei);
  await page.close();
});

// The names of the files in the store of a browser context, read by a page of it.
async function storedNames(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const r = indexedDB.open('/tembrix', 21);
    r.onsuccess = () => {
      const keys = r.result.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys();
      keys.onsuccess = () => { resolve(keys.result.filter((k) => k.startsWith('/tembrix/')).map((k) => k.slice(9)).sort()); r.result.close(); };
    };
    r.onerror = () => reject(r.error);
  }));
}

async function upload(page, ...files) {
  await (await page.$('#upload')).uploadFile(...files);
  await page.waitForFunction(() => !/^Converting/.test(document.getElementById('status').textContent));
  await settled(page);
}

function stationCopy(name) {
  const file = path.join(tempDir(), name);
  fs.copyFileSync(path.join(fixtures, 'charts', 'joint.crs'), file);
  return file;
}

test('a second tab takes over: the first writes nothing more and says so, and no one\'s files are lost', async () => {
  const context = await browser.createBrowserContext();
  const a = await openPage('?date=' + date, context);
  await upload(a, stationCopy('early.crs'));
  const b = await context.newPage();
  await b.setViewport({ width: 640, height: 480, deviceScaleFactor: 1 });
  await b.goto(origin + '/index.html?date=' + date);
  await b.waitForFunction(() => document.body.dataset.program === 'held');
  await b.click('#take-over');
  await settled(b);
  await a.bringToFront();
  await a.waitForFunction(() => document.body.dataset.store === 'taken-over');
  assert.equal(await a.$eval('#curtain', (e) => e.hidden), false, 'A shows that it was taken over');
  // A page in the background draws no frames: each tab is brought forward to be used.
  await a.bringToFront();
  await upload(a, stationCopy('late.crs'));
  await a.focus('#screen');
  await typeScript(a, '{Enter}1{Enter}b{Enter}9{Enter}');
  await settled(a);
  await b.bringToFront();
  await upload(b, stationCopy('other.crs'));
  await b.focus('#screen');
  await typeScript(b, '{Enter}9{Enter}');
  await settled(b);
  const names = await storedNames(b);
  for (const name of ['early.crs', 'other.crs', 'tembrix.dft']) assert.ok(names.includes(name), name + ' in ' + names);
  assert.ok(!names.includes('late.crs'), 'A\'s upload after the take-over was kept');
  const dir = scriptRun('{Enter}9{Enter}').dir;
  const stored = Buffer.from(await b.evaluate(() => Array.from(FS.readFile('/tembrix/tembrix.dft'))));
  assert.deepEqual(stored, fs.readFileSync(path.join(dir, 'tembrix.dft')), 'B\'s defaults, not A\'s');
  await context.close();
});

test('a reload during a conversion leaves no staging file, and stray ones are removed', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage('?date=' + date, context);
  // What a tab that died while writing leaves in the store.
  await page.evaluate(() => new Promise((resolve) => {
    const r = indexedDB.open('/tembrix', 21);
    r.onsuccess = () => {
      const t = r.result.transaction('FILE_DATA', 'readwrite');
      t.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 33206, contents: new Uint8Array([1]) }, '/tembrix/.usata28.crs.part');
      t.oncomplete = () => { r.result.close(); resolve(); };
    };
  }));
  const input = await page.$('#upload');
  await input.uploadFile(path.join(fixtures, 'weather', 'USA_TX_Houston.epw'));
  await page.reload();
  await settled(page);
  const names = await storedNames(page);
  assert.deepEqual(names.filter((n) => n.startsWith('.')), [], 'staging files in ' + names);
  await context.close();
});

test('without IndexedDB the program runs on files of the page, and says so', async () => {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => { Object.defineProperty(window, 'indexedDB', { value: undefined }); });
  await page.setViewport({ width: 640, height: 480, deviceScaleFactor: 1 });
  await page.goto(origin + '/index.html' + bareQuery('{Enter}'));
  await settled(page);
  assert.equal(await page.evaluate(() => document.body.dataset.store), 'memory');
  assert.match(await page.$eval('#status', (e) => e.textContent), /last until the page is closed/);
  await assertSameScreen(page, scriptRun('{Enter}').png, 'main screen without a store');
  await page.close();
});

test('leaving with a changed design asks first; Keep design keeps it as Quit would', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage('?date=' + date, context);
  const keys = '{Enter}1{Enter}b{Enter}';
  await page.focus('#screen');
  await typeScript(page, keys);
  await settled(page);
  let asked = 0;
  page.on('dialog', (dialog) => { if (dialog.type() === 'beforeunload') ++asked; dialog.dismiss(); });
  await page.goto(origin + '/index.html?date=' + date).catch(() => {});
  assert.equal(asked, 1, 'leaving asked');
  await page.click('#keep');
  await settled(page);
  const expected = scriptRun(keys + '9{Enter}');
  const kept = Buffer.from(await page.evaluate(() => Array.from(FS.readFile('/tembrix/tembrix.dft'))));
  assert.deepEqual(kept, fs.readFileSync(path.join(expected.dir, 'tembrix.dft')));
  await page.goto(origin + '/index.html?date=' + date);
  await settled(page);
  assert.equal(asked, 1, 'a kept design does not ask');
  assert.deepEqual(await storedNames(page), ['tembrix.dft']);
  await context.close();
});

test('after Quit the screen is dimmed with Start again, which starts tembrix again', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage('?date=' + date, context);
  await page.focus('#screen');
  await typeScript(page, '{Enter}9{Enter}');
  await settled(page);
  assert.equal(await page.$eval('#curtain', (e) => e.hidden), false);
  assert.match(await page.$eval('#curtain', (e) => e.textContent), /has ended/);
  await Promise.all([page.waitForNavigation(), page.click('#start-again')]);
  await settled(page);
  assert.equal(await page.evaluate(() => document.body.dataset.program), 'waiting');
  assert.equal(await page.$eval('#curtain', (e) => e.hidden), true);
  await context.close();
});

test('files are deleted, a station downloads as one ZIP, and binary or huge uploads are refused', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage('?date=' + date, context);
  const downloads = tempDir();
  const session = await page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, browserContextId: context.id });
  const weather = path.join(fixtures, 'weather', 'USA_TX_Houston.epw');
  await upload(page, weather, stationCopy('gone.crs'));
  await page.select('#files', 'gone.crs');
  await page.click('#delete');
  await settled(page);
  assert.ok(!(await storedNames(page)).includes('gone.crs'), 'deleted from the store');
  assert.ok(!(await page.$$eval('#files option', (o) => o.map((e) => e.value))).includes('gone.crs'));

  await page.select('#files', 'usata28.crs');
  await page.click('#download-station');
  let zip;
  for (let i = 0; i < 100 && !zip; ++i) {
    zip = fs.readdirSync(downloads).find((n) => n.endsWith('.zip'));
    if (!zip) await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.ok(zip, 'no ZIP downloaded');
  // The station files as the native program converts the same file.
  const prepped = tempDir();
  fs.copyFileSync(weather, path.join(prepped, 'USA_TX_Houston.epw'));
  scriptRun('{Enter}{Enter}l{Enter}USA_TX_Houston.epw{Enter}{Enter}{Enter}', prepped);
  const unzipped = tempDir();
  execFileSync('python3', ['-c', 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); assert z.testzip() is None; z.extractall(sys.argv[2])',
                           path.join(downloads, zip), unzipped]);
  const inZip = fs.readdirSync(unzipped).sort();
  assert.equal(inZip.length, 5, 'the five files of the station: ' + inZip);
  // Each conversion marks its set with an id of its own; the rest is byte for byte.
  const withoutSetId = (file) => fs.readFileSync(file, 'latin1').replace(/; set [0-9a-f]+: /g, '; set ?: ');
  for (const name of inZip) {
    assert.equal(withoutSetId(path.join(unzipped, name)), withoutSetId(path.join(prepped, name)), name);
  }

  const binary = path.join(tempDir(), 'tembrix.dft');
  fs.writeFileSync(binary, Buffer.from([0x4d, 0x5a, 0x00, 0x01, 0xff, 0x00]));
  await upload(page, binary);
  assert.match(await page.$eval('#status', (e) => e.textContent), /not a text file/);
  assert.ok(!(await storedNames(page)).includes('tembrix.dft'));
  // Over 64 MB: refused before it is read.
  const big = path.join(tempDir(), 'big.csv');
  fs.closeSync(fs.openSync(big, 'w'));
  fs.truncateSync(big, 65 * 1024 * 1024);
  await upload(page, big);
  assert.match(await page.$eval('#status', (e) => e.textContent), /big\.csv is not added: .* over the 64 MB/);
  assert.ok(!(await storedNames(page)).includes('big.csv'));
  await context.close();
});

test('an upload while the page loads is queued and added once it has', async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    if (request.url().endsWith('.wasm')) setTimeout(() => request.continue(), 1500);
    else request.continue();
  });
  await page.goto(origin + '/index.html?date=' + date, { waitUntil: 'domcontentloaded' });
  await page.waitForSelector('#upload');
  await (await page.$('#upload')).uploadFile(stationCopy('early.crs'));
  assert.equal(await page.evaluate(() => document.body.dataset.program), 'loading');
  await settled(page);
  await page.waitForFunction(() => [...document.querySelectorAll('#files option')].some((o) => o.value === 'early.crs'));
  assert.deepEqual(page.errors || [], []);
  await context.close();
});

test('City / User opens an uploaded EPW by its own name, its place in the title', async () => {
  const context = await browser.createBrowserContext();
  const weather = path.join(fixtures, 'weather', 'USA_TX_Houston.epw');
  const page = await openPage('?bare=1&date=' + date, context);
  await upload(page, weather);
  // All months and hours, then a space passes the conversion's summary
  // (in the page, the upload's: City / User finds the set converted).
  const keys = '{Enter}{Enter}l{Enter}USA_TX_Houston.epw{Enter}{Enter}{Enter} ' + kJoint;
  await page.focus('#screen');
  await typeScript(page, ' ' + keys);
  await settled(page);
  const dir = tempDir();
  fs.copyFileSync(weather, path.join(dir, 'USA_TX_Houston.epw'));
  await assertSameScreen(page, scriptRun(keys, dir).png, 'joint map of the EPW typed by its name');
  assert.match((await screenRows(page)).join('\n'), /Houston/);
  await context.close();
});

// Halves to even, as the program's nearest class takes them.
function nearestWhole(x) {
  const r = Math.round(x);
  return Math.abs(x - Math.trunc(x)) === 0.5 && r % 2 !== 0 ? r - 1 : r;
}

// The share of an EPW's hours of months 6-9 and hours 8-17 in the shipped
// design's PS, counted here: the hour of a record is the one it is stamped
// with (24 is 0), each hour in its nearest degree and per cent.
function summerDaytimeWei(epw) {
  const [tMin, tMax, rhMin, rhMax] = fs.readFileSync(path.join(fixtures, '..', '..', 'stations', 'tembrix.dft'), 'latin1')
    .split('\r\n')[2].split('@').slice(0, 4).map(Number);
  let kept = 0, inside = 0;
  for (const line of fs.readFileSync(epw, 'latin1').split('\n').slice(8)) {
    const f = line.split(',');
    if (f.length < 9) continue;
    const month = Number(f[1]), hour = Number(f[3]) % 24;
    if (month < 6 || month > 9 || hour < 8 || hour > 17) continue;
    const t = nearestWhole(Number(f[6])), rh = nearestWhole(Number(f[8]));
    ++kept;
    if (t >= tMin && t <= tMax && rh >= rhMin && rh <= rhMax) ++inside;
  }
  assert.equal(kept, 1220);
  return 100 * inside / kept;
}

test('City / User keeps the months and hours typed after the EPW\'s name, named in the title; key A bins as recorded', async () => {
  const context = await browser.createBrowserContext();
  const weather = path.join(fixtures, 'weather', 'USA_TX_Houston.epw');
  const page = await openPage('?bare=1&date=' + date, context);
  await upload(page, weather);
  // A on the summary of the spread readings converts them again as recorded; a space passes that summary.
  const keys = '{Enter}{Enter}l{Enter}USA_TX_Houston.epw{Enter}6-9{Enter}8-17{Enter}a ' + kJoint;
  await page.focus('#screen');
  // A space passes the upload's summary.
  await typeScript(page, ' ' + keys);
  await settled(page);
  const dir = tempDir();
  fs.copyFileSync(weather, path.join(dir, 'USA_TX_Houston.epw'));
  await assertSameScreen(page, scriptRun(keys, dir).png, 'joint map of the summer daytime set');
  const rows = (await screenRows(page)).join('\n');
  assert.match(rows, /USA_TX_Houston\.epw \(months 6-9, hours 8-17\), 1220 hours/);
  assert.doesNotMatch(rows, /spread/);
  const wei = Number(rows.match(/WEI = +([0-9.]+)/)[1]);
  const counted = summerDaytimeWei(weather);
  assert.ok(Math.abs(wei - counted) <= 0.05, 'WEI ' + wei + ' against ' + counted + ' counted');
  await context.close();
});

test('a link\'s keys run on a copy of the stored files, never written back', async () => {
  const context = await browser.createBrowserContext();
  const first = await openPage('?date=' + date, context);
  await first.focus('#screen');
  await typeScript(first, '{Enter}9{Enter}');
  await settled(first);
  const before = Buffer.from(await first.evaluate(() => Array.from(FS.readFile('/tembrix/tembrix.dft'))));
  await first.close();
  const link = await openPage('?date=' + date + '&keys=' + encodeURIComponent('{Enter}1{Enter}b{Enter}9{Enter}'), context);
  assert.equal(await link.evaluate(() => document.body.dataset.store), 'copy');
  assert.match(await link.$eval('#status', (e) => e.textContent + ' ' + document.getElementById('curtain').textContent), /copy/);
  const after = await openPage('?date=' + date, context);
  const stored = Buffer.from(await after.evaluate(() => Array.from(FS.readFile('/tembrix/tembrix.dft'))));
  assert.deepEqual(stored, before, 'the stored design is as it was');
  await context.close();
});

test('a doubtful station file is kept with a warning, and a tembrix.dft that stops tembrix is offered for removal', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage('?date=' + date, context);
  const half = path.join(tempDir(), 'half.crs');
  const lines = fs.readFileSync(path.join(fixtures, 'charts', 'joint.crs'), 'latin1').split('\r\n');
  fs.writeFileSync(half, lines.slice(0, 100).join('\r\n') + '\r\n', 'latin1');
  await upload(page, half);
  assert.match(await page.$eval('#status', (e) => e.textContent), /doubtful: Check half\.crs: its shares add up to .* not 100/);
  assert.ok((await storedNames(page)).includes('half.crs'));

  const defaults = path.join(tempDir(), 'tembrix.dft');
  fs.writeFileSync(defaults, 'r692a28.crs\r\n');
  await upload(page, defaults);
  await page.reload();
  await settled(page);
  await page.focus('#screen');
  await page.keyboard.press('Enter');
  await settled(page);
  assert.match((await screenRows(page)).join('\n'), /Hit any key to return to system/);
  await page.keyboard.press('Space');
  await settled(page);
  assert.match(await page.$eval('#status', (e) => e.textContent), /Input past end of file/);
  await page.waitForSelector('#bad-defaults:not([hidden])');
  await Promise.all([page.waitForNavigation(), page.click('#remove-defaults')]);
  await settled(page);
  assert.ok(!(await storedNames(page)).includes('tembrix.dft'));
  assert.equal(await page.evaluate(() => document.body.dataset.program), 'waiting');
  await context.close();
});

test('Tab moves from the screen to the panel, whose buttons take Enter themselves', async () => {
  const page = await openPage(bareQuery('{Enter}').replace('bare=1&', ''));
  await page.focus('#screen');
  await page.keyboard.press('Tab');
  const focused = await page.evaluate(() => document.activeElement.id || document.activeElement.tagName);
  assert.notEqual(focused, 'screen', 'Tab left the screen');
  const before = await screenRows(page);
  await page.focus('#show-keys');
  const shown = await page.$eval('#onscreen', (e) => e.hidden);
  await page.keyboard.press('Enter');
  assert.equal(await page.$eval('#onscreen', (e) => e.hidden), !shown, 'Enter on a button is the button\'s');
  await settled(page);
  assert.deepEqual(await screenRows(page), before, 'and the program saw no key');
  await page.close();
});

test('without Web Locks a heartbeat in the store keeps one writer the same way', async () => {
  const context = await browser.createBrowserContext();
  const noLocks = async (page) => {
    await page.evaluateOnNewDocument(() => { Object.defineProperty(navigator, 'locks', { value: undefined }); });
    await page.setViewport({ width: 640, height: 480, deviceScaleFactor: 1 });
  };
  const a = await context.newPage();
  await noLocks(a);
  await a.goto(origin + '/index.html?date=' + date);
  await settled(a);
  const b = await context.newPage();
  await noLocks(b);
  await b.goto(origin + '/index.html?date=' + date);
  await b.waitForFunction(() => document.body.dataset.program === 'held');
  await b.click('#take-over');
  await settled(b);
  await a.bringToFront();
  await a.waitForFunction(() => document.body.dataset.store === 'taken-over', { timeout: 10000 });
  await upload(a, stationCopy('late.crs'));
  assert.ok(!(await storedNames(a)).includes('late.crs'), 'the tab taken over wrote');
  await context.close();
});

test('on a cumulative chart a click beside the cross hair is one arrow, and holding it repeats', async () => {
  const chart = '{Enter}5{Enter}d{Enter}';
  const page = await openPage(bareQuery(chart));
  const box = await (await page.$('#screen')).boundingBox();
  await page.mouse.click(box.x + 100, box.y + 240);
  await settled(page);
  await assertSameScreen(page, scriptRun(chart + '{Left}').png, 'one Left');
  const readout = async () => Number(/([-\d.]+) \u00b0C/.exec((await screenRows(page))[6])[1]);
  const before = await readout();
  await page.mouse.move(box.x + 600, box.y + 240);
  await page.mouse.down();
  await new Promise((resolve) => setTimeout(resolve, 800));
  await page.mouse.up();
  await settled(page);
  const moved = Math.round((await readout() - before) * 10);
  assert.ok(moved >= 3, 'held for 0.8 s, the cross hair moved ' + moved + ' steps right');
  await page.close();
});

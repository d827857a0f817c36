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
  return page.evaluate(async ([x, y, width, height]) => {
    const context = document.getElementById('screen').getContext('2d');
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
  const page = await openPage(bareQuery(keys), context);
  assert.equal(await page.evaluate(() => document.body.dataset.program), 'ended');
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
  await typeScript(page, keys);
  await settled(page);
  await assertSameScreen(page, scriptRun(keys, prepped).png, 'joint map of the uploaded station');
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

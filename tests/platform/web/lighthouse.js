// Lighthouse's accessibility and best-practices audits of the built page,
// in Debian's Chromium driven by puppeteer-core: prints both scores and the
// audits that failed, and exits 1 when either score is below 90. Run by
// scripts/test-web, which sets TEMBRIX_WEB_DIR (the page) and NODE_PATH.
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const puppeteer = require('puppeteer-core');

const kFloor = 90;
const pageDir = process.env.TEMBRIX_WEB_DIR;
const mimeTypes = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                    '.data': 'application/octet-stream' };

function serve(dir) {
  const server = http.createServer((request, response) => {
    const name = path.basename(new URL(request.url, 'http://x').pathname) || 'index.html';
    fs.readFile(path.join(dir, name), (error, bytes) => {
      response.writeHead(error ? 404 : 200, { 'Content-Type': mimeTypes[path.extname(name)] || 'text/plain' });
      response.end(error ? '' : bytes);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      if (fs.existsSync(path.join(dir, name))) return path.join(dir, name);
    }
  }
  throw new Error('no chromium on PATH (scripts/install-deps --web installs it)');
}

// Lighthouse is an ES module only: found where NODE_PATH says, as require would.
async function lighthouse() {
  for (const dir of (process.env.NODE_PATH || '').split(':')) {
    const entry = path.join(dir, 'lighthouse', 'core', 'index.js');
    if (fs.existsSync(entry)) return (await import(pathToFileURL(entry).href)).default;
  }
  throw new Error('no lighthouse under NODE_PATH (scripts/install-deps --web installs it)');
}

(async () => {
  const run = await lighthouse();
  const server = await serve(pageDir);
  const args = ['--headless=new', '--disable-gpu', '--no-first-run', '--disable-background-networking'];
  // Chromium will not start as root inside its sandbox.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args });
  let failed = false;
  try {
    const port = Number(new URL(browser.wsEndpoint()).port);
    const url = 'http://127.0.0.1:' + server.address().port + '/index.html';
    const result = await run(url, { port, output: 'json', logLevel: 'error',
                                    onlyCategories: ['accessibility', 'best-practices'] });
    for (const category of Object.values(result.lhr.categories)) {
      const score = Math.round(category.score * 100);
      console.log('lighthouse ' + category.id + ': ' + score);
      for (const ref of category.auditRefs) {
        const audit = result.lhr.audits[ref.id];
        if (ref.weight > 0 && audit.score !== null && audit.score < 1) console.log('  failed: ' + ref.id + ': ' + audit.title);
      }
      if (score < kFloor) failed = true;
    }
  } finally {
    await browser.close();
    server.close();
  }
  process.exit(failed ? 1 : 0);
})().catch((error) => {
  console.error(error);
  process.exit(1);
});

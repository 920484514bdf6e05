// What the browser tests share: the build directory served on the loopback
// address only, the browser, and one line per check.
//
// Every test runs in either engine, both from Debian and both driven by
// puppeteer-core: headless Chromium (over the DevTools protocol, the
// default) or headless Firefox ESR (over WebDriver BiDi), chosen by
// --engine=chromium or --engine=firefox among a test's arguments.

import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const chosen = process.argv.find((a) => a.startsWith('--engine='));
export const engine = chosen ? chosen.slice('--engine='.length) : 'chromium';
if (engine !== 'chromium' && engine !== 'firefox') {
  console.error('--engine= takes chromium or firefox');
  process.exit(2);
}

// The test's own arguments, without --engine=, as paths.
export function argumentpaths() {
  return process.argv.slice(2).filter((a) => !a.startsWith('--engine=')).map((p) => path.resolve(p));
}

let passed = 0;
let failed = 0;

export function check(what, ok, detail) {
  if (ok) passed++;
  else failed++;
  console.log((ok ? 'ok: ' : 'FAIL: ') + what + (ok || detail === undefined ? '' : ' (' + detail + ')'));
}

// A check that only one engine can make, with the reason in the output
// (once, however often it is asked).
const toldwhy = new Set();
export function only(which, why) {
  if (engine === which) return true;
  if (!toldwhy.has(why)) console.log('not in ' + engine + ': ' + why);
  toldwhy.add(why);
  return false;
}

// Prints "N passed, N failed" and ends the process with its status.
export function finish() {
  console.log(engine + ': ' + passed + ' passed, ' + failed + ' failed');
  process.exit(failed === 0 ? 0 : 1);
}

const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css',
               '.png': 'image/png', '.svg': 'image/svg+xml'};

// Serves webdir; resolves to the page's address.
export async function serve(webdir) {
  const server = http.createServer((request, response) => {
    const name = path.basename(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = path.join(webdir, name);
    if (!fs.existsSync(file)) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, {'Content-Type': types[path.extname(name)] || 'application/octet-stream'});
    response.end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {server, base: 'http://127.0.0.1:' + server.address().port + '/swingby.html'};
}

const programs = {chromium: 'chromium', firefox: 'firefox-esr'};

export async function launch() {
  const executablePath = execFileSync('sh', ['-c', 'command -v ' + programs[engine]], {encoding: 'utf8'}).trim();
  const common = {executablePath, headless: true, defaultViewport: {width: 1280, height: 720}};
  if (engine === 'firefox')
    return puppeteer.launch({...common, browser: 'firefox'});
  return puppeteer.launch({
    ...common,
    // Chromium's sandbox refuses to start as root (as in CI's containers).
    args: [...(process.getuid() === 0 ? ['--no-sandbox'] : []), '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
}

// The browser's name and version: "Chromium 156.0.8078.149".
export async function browsername(browser) {
  return {chromium: 'Chromium ', firefox: 'Firefox ESR '}[engine] + (await browser.version()).split('/')[1];
}

// A page of its own context (its own storage), or of the given one; with
// viewport {width, height, deviceScaleFactor, isMobile, hasTouch}.
export async function newpage(browser, context, viewport) {
  const page = await (context || await browser.createBrowserContext()).newPage();
  if (viewport) await page.setViewport(viewport);
  return page;
}

export const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Whether fn(arg) in the page turned true within seconds.
export async function waitfor(page, fn, arg, seconds = 5) {
  try {
    await page.waitForFunction(fn, {timeout: seconds * 1000, polling: 50}, arg);
    return true;
  } catch (e) {
    return false;
  }
}

// Waits for a run to be under way: after the page opens, or after run again.
export async function started(page) {
  await waitfor(page, () => document.getElementById('status').textContent !== 'starting' &&
                document.body.dataset.exitstatus === undefined, null, 20);
  await pause(300);
}
export async function startedat(page, url) {
  await page.goto(url);
  await started(page);
}

export const text = (page, selector) => page.$eval(selector, (e) => e.textContent);
export const statusline = (page) => text(page, '#status');

// The status line once it holds words, or as it is after 5 seconds.
export async function waitstatus(page, words) {
  await waitfor(page, (t) => document.getElementById('status').textContent.includes(t), words);
  return statusline(page);
}

// The exit status the page shows, or 'still running' after seconds.
export async function ended(page, seconds) {
  if (!(await waitfor(page, () => document.body.dataset.exitstatus !== undefined, null, seconds)))
    return 'still running';
  return page.evaluate(() => document.body.dataset.exitstatus);
}

// The canvas's RGBA bytes (through base64, which either protocol carries
// faster than a list of numbers).
export async function canvaspixels(page) {
  return Buffer.from(await page.evaluate(() => {
    const c = document.getElementById('screen');
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let binary = '';
    for (let i = 0; i < data.length; i += 0x8000) binary += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return btoa(binary);
  }), 'base64');
}

// Pixel indices that are not black.
export function lit(pixels) {
  const at = [];
  for (let i = 0; i < pixels.length; i += 4)
    if (pixels[i] || pixels[i + 1] || pixels[i + 2]) at.push(i / 4);
  return at;
}

// Drops a file of the given bytes on the page, as the desktop would.
export function drop(page, name, bytes) {
  return page.evaluate((file, b) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(b)], file));
    document.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
  }, name, [...bytes]);
}

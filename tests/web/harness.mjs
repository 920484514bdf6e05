// What the browser tests share: the build directory served on the loopback
// address only, headless Chromium, and one line per check.

import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {chromium} from 'playwright-core';

let passed = 0;
let failed = 0;

export function check(what, ok, detail) {
  if (ok) passed++;
  else failed++;
  console.log((ok ? 'ok: ' : 'FAIL: ') + what + (ok || detail === undefined ? '' : ' (' + detail + ')'));
}

// Prints "N passed, N failed" and ends the process with its status.
export function finish() {
  console.log(passed + ' passed, ' + failed + ' failed');
  process.exit(failed === 0 ? 0 : 1);
}

const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.css': 'text/css',
               '.png': 'image/png'};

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

export async function launch() {
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim();
  return chromium.launch({
    executablePath,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
}

// The exit status the page shows, or 'still running' after seconds.
export async function ended(page, seconds) {
  try {
    await page.waitForFunction(() => document.body.dataset.exitstatus !== undefined, null,
                               {timeout: seconds * 1000});
    return page.evaluate(() => document.body.dataset.exitstatus);
  } catch (e) {
    return 'still running';
  }
}

export async function canvaspixels(page) {
  return Buffer.from(await page.evaluate(() => {
    const c = document.getElementById('screen');
    return Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data);
  }));
}

// Pixel indices that are not black.
export function lit(pixels) {
  const at = [];
  for (let i = 0; i < pixels.length; i += 4)
    if (pixels[i] || pixels[i + 1] || pixels[i + 2]) at.push(i / 4);
  return at;
}

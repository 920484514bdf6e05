// Stepping rate of the browser build against the native headless program,
// on this machine: 20 million steps with five planets each, the best of
// three runs of each, taken in turn, since one machine's speed drifts
// between runs.
//
//   node measure.mjs WEB_BUILD_DIR SWINGBY

import {execFileSync, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {chromium} from 'playwright-core';

const [webdir, swingby] = process.argv.slice(2).map((p) => path.resolve(p));
const steps = 20000000;
const server = http.createServer((request, response) => {
  const name = path.basename(new URL(request.url, 'http://127.0.0.1').pathname);
  const file = path.join(webdir, name);
  const type = name.endsWith('.wasm') ? 'application/wasm' : name.endsWith('.js') ? 'text/javascript' : 'text/html';
  if (!fs.existsSync(file)) {
    response.writeHead(404);
    response.end();
    return;
  }
  response.writeHead(200, {'Content-Type': type});
  response.end(fs.readFileSync(file));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));

function rate(line) {
  const m = /steps_per_second=(\d+)/.exec(line || '');
  return m ? Number(m[1]) : NaN;
}

const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim();
const browser = await chromium.launch({executablePath, args: ['--disable-gpu', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync']});
let nativeline = '';
let webline = '';
for (let run = 0; run < 3; run++) {
  const native = spawnSync(swingby, [], {
    input: '',
    encoding: 'utf8',
    env: {...process.env, SWINGBY_VIDEO: 'headless', SWINGBY_SEED: '1', SWINGBY_STEPS_PER_KEY: String(steps),
          SWINGBY_STATS: '1'},
  });
  if (!(rate(nativeline) >= rate(native.stderr))) nativeline = native.stderr.trim();
  const page = await browser.newPage();
  let line = '';
  page.on('console', (message) => { if (message.text().startsWith('steps=')) line = message.text(); });
  await page.goto('http://127.0.0.1:' + server.address().port +
                  '/swingby.html?seed=1&stats=1&keys=&stepsperkey=' + steps);
  await page.waitForFunction(() => document.body.dataset.exitstatus !== undefined, null, {timeout: 120000});
  await page.close();
  if (!(rate(webline) >= rate(line))) webline = line;
}
await browser.close();
server.close();
console.log('native headless: ' + nativeline);
console.log('browser:         ' + webline);
console.log('ratio: ' + (rate(webline) / rate(nativeline)).toFixed(2));

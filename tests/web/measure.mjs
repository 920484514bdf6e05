// Stepping rate of the browser build against the native headless program,
// on this machine: 20 million steps with five planets each, the best of
// three runs of each, taken in turn, since one machine's speed drifts
// between runs.
//
//   node measure.mjs WEB_BUILD_DIR SWINGBY [--engine=firefox]

import {spawnSync} from 'node:child_process';
import {argumentpaths, browsername, launch, newpage, serve, waitfor} from './harness.mjs';

const [webdir, swingby] = argumentpaths();
const steps = 20000000;
const {server, base} = await serve(webdir);

function rate(line) {
  const m = /steps_per_second=(\d+)/.exec(line || '');
  return m ? Number(m[1]) : NaN;
}

const browser = await launch();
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
  const page = await newpage(browser);
  let line = '';
  page.on('console', (message) => { if (message.text().startsWith('steps=')) line = message.text(); });
  await page.goto(base + '?seed=1&stats=1&keys=&stepsperkey=' + steps);
  await waitfor(page, () => document.body.dataset.exitstatus !== undefined, null, 120);
  await page.close();
  if (!(rate(webline) >= rate(line))) webline = line;
}
console.log('browser: ' + (await browsername(browser)));
await browser.close();
server.close();
console.log('native headless: ' + nativeline);
console.log('browser:         ' + webline);
console.log('ratio: ' + (rate(webline) / rate(nativeline)).toFixed(2));

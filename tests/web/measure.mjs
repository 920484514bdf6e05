// Stepping rate of the browser build against the native headless program
// with its plain step and with the step it takes by default, on this
// machine, at 1, 5 and 20 planets: 20 million steps each, the best of three
// runs of each, taken in turn, since one machine's speed drifts between
// runs.  Each run ends at a key "q" after those steps.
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

async function browserrate(planets) {
  const page = await newpage(browser);
  let line = '';
  page.on('console', (message) => { if (message.text().startsWith('steps=')) line = message.text(); });
  await page.goto(base + '?planets=' + planets + '&seed=1&stats=1&keys=q&stepsperkey=' + steps);
  await waitfor(page, () => document.body.dataset.exitstatus !== undefined, null, 120);
  await page.close();
  return rate(line);
}

function nativerate(planets, step) {
  const native = spawnSync(swingby, [String(planets)], {
    input: 'q',
    encoding: 'utf8',
    env: {...process.env, SWINGBY_VIDEO: 'headless', SWINGBY_SEED: '1', SWINGBY_STEPS_PER_KEY: String(steps),
          SWINGBY_STATS: '1', SWINGBY_STEP: step},
  });
  return rate(native.stderr);
}

console.log('browser: ' + (await browsername(browser)));
const million = (r) => (r / 1e6).toFixed(1) + ' million';
for (const planets of [1, 5, 20]) {
  const best = {plain: 0, chosen: 0, browser: 0};
  for (let run = 0; run < 3; run++) {
    best.plain = Math.max(best.plain, nativerate(planets, 'scalar'));
    best.chosen = Math.max(best.chosen, nativerate(planets, 'auto'));
    best.browser = Math.max(best.browser, await browserrate(planets));
  }
  console.log(planets + ' planets: browser ' + million(best.browser) + ' steps a second, ' +
              (best.browser / best.plain).toFixed(2) + ' of native plain (' + million(best.plain) + '), ' +
              (best.browser / best.chosen).toFixed(2) + ' of native default (' + million(best.chosen) + ')');
}
await browser.close();
server.close();

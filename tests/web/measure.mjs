// Stepping rate of the browser build against the native headless program
// with its plain step and with the step it takes by default, on this
// machine, at 1, 5 and 20 planets: 20 million steps each, the best of three
// runs of each, taken in turn, since one machine's speed drifts between
// runs.  Each run ends at a key "q" after those steps.
//
// Then the time a rewind on the timeline takes to show a step near the end
// of a flight of 10^8 steps (5 planets, four keys), from the slider's change
// to the end of the run that shows it, in a page that takes checkpoints and
// in one that takes none: at a step 12,345 before the end, and at the step
// just before a checkpoint, the farthest a rewind has to replay.  And the
// same two rewinds on a flight of 100,000 keys (the most a flight holds),
// one every 1,000 steps, recorded by the native program: seven of each in
// turn, their medians and ranges (--only=keys: these alone).
//
// Then the field editor: the time from a key that moves the start point to
// the first picture the canvas is handed (the path's first 10,000 steps)
// and to the status line's words for the path's whole 100,000 steps
// (planets of strength 0, so that the path takes all its steps), at 1, 5
// and 20 planets, the median of eleven and their range.  And the pictures
// the canvas draws a second while a planet is dragged across the picture,
// one move a display refresh, as a mouse is delivered, the median of five
// drags and their range.
//
// Then how often a second the program hands the page a picture and the
// canvas draws one, against the display's refreshes, and in Chromium what
// the page costs its main thread (the DevTools protocol's TaskDuration):
// paced at 1,000 steps a second, paused, at the load prompt and at full
// speed.
//
//   node measure.mjs WEB_BUILD_DIR SWINGBY [--engine=firefox] [--only=rates|rewind|keys|editor|idle]

import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {flightkeys} from '../../web/timeline.js';
import {argumentpaths, browsername, engine, launch, newpage, pause, serve, waitfor} from './harness.mjs';

const [webdir, swingby] = argumentpaths().filter((a) => !path.basename(a).startsWith('--only='));
const only = (process.argv.find((a) => a.startsWith('--only=')) || '').slice('--only='.length);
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
for (const planets of only === '' || only === 'rates' ? [1, 5, 20] : []) {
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
// The milliseconds from the slider's change to the end of the rewind's run.
async function rewindtime(page, steps) {
  return page.evaluate((n) => new Promise((resolve) => {
    const start = performance.now();
    const seen = new MutationObserver(() => {
      if (document.body.dataset.exitstatus === undefined) return;
      seen.disconnect();
      resolve(performance.now() - start);
    });
    seen.observe(document.body, {attributes: true});
    const slider = document.getElementById('rewindto');
    slider.value = String(n);
    slider.dispatchEvent(new Event('change'));
  }), steps);
}

if (only === '' || only === 'rewind') {
  const flight = 100000000;
  const every = 1 << 21;
  const last = Math.floor((flight - 12345) / every) * every - 1; // just before a checkpoint
  const times = {};
  for (const [what, extra] of [['with checkpoints', ''], ['without', '&checkpointsteps=0']]) {
    const page = await newpage(browser);
    await page.goto(base + '?planets=5&seed=1&keys=66%209&stepsperkey=' + flight / 5 + extra);
    await waitfor(page, () => document.body.dataset.exitstatus !== undefined, null, 120);
    for (const steps of [flight - 12345, last]) {
      const ms = [];
      for (let run = 0; run < 3; run++) ms.push(await rewindtime(page, steps));
      times[what + ' ' + steps] = ms.sort((a, b) => a - b);
      console.log('rewind to step ' + steps.toLocaleString('en') + ' of 10^8, ' + what + ': ' +
                  ms.map((t) => (t / 1000).toFixed(2)).join(', ') + ' s (the checkpoint at ' +
                  await page.$eval('#rewindto', (s) => Number(s.dataset.from).toLocaleString('en')) + ')');
    }
    await page.close();
  }
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const spread = (v, digits = 2, unit = ' ms') =>
  median(v).toFixed(digits) + unit + ' (' + Math.min(...v).toFixed(digits) + '–' + Math.max(...v).toFixed(digits) + ')';

if (only === '' || only === 'rewind' || only === 'keys') {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'swingbymeasure.'));
  const file = path.join(work, 'keys.flight');
  spawnSync(swingby, ['5'], {
    input: '\r'.repeat(100000) + 'q',
    env: {...process.env, SWINGBY_VIDEO: 'headless', SWINGBY_SEED: '1', SWINGBY_STEPS_PER_KEY: '1000',
          SWINGBY_RECORD: file},
  });
  const text = fs.readFileSync(file);
  fs.rmSync(work, {recursive: true, force: true});
  const flight = flightkeys(text.toString());
  const end = Number(flight.end);
  // Played to its end, where the run ends, and the timeline shows it.
  const page = await newpage(browser);
  await page.goto(base + '?until=' + end + '#flight=' + zlib.deflateRawSync(text).toString('base64url'));
  await waitfor(page, () => document.body.dataset.exitstatus !== undefined, null, 120);
  const keys = flight.keys.length;
  const every = 1 << 21;
  const stops = [end - 12345, Math.floor((end - 12345) / every) * every - 1];
  const ms = stops.map(() => []);
  for (let run = 0; run < 7; run++)
    for (const [k, at] of stops.entries()) ms[k].push(await rewindtime(page, at));
  for (const [k, at] of stops.entries())
    console.log('rewind to step ' + at.toLocaleString('en') + ' of ' + end.toLocaleString('en') + ', ' +
                keys.toLocaleString('en') + ' keys, with checkpoints: ' + spread(ms[k]));
  await page.close();
}

// A field of planets of strength 0 in a row, the start point at (320, 400)
// below them, as a link's base64url.
function zerofield(planets) {
  const words = [320, 400, planets];
  for (let i = 0; i < planets; i++) words.push(100 + 25 * i, 100 + 13 * i, 0);
  return Buffer.from(new Uint16Array(words).buffer).toString('base64url');
}

// From a key that moves the start point one to the right, to x: the
// milliseconds to the first picture the program hands the canvas (the
// field, the markers and the path's first 10,000 steps), and to the words
// of the whole path.  Both come in the same turn of the browser, so the
// first is taken inside it, when the program hands the picture over.
async function previewtime(page, x) {
  return page.evaluate((to) => new Promise((resolve) => {
    const status = document.getElementById('status');
    const program = window.swingby;
    const show = program.swingbyShow;
    let first = NaN;
    program.swingbyShow = (...a) => {
      if (Number.isNaN(first)) first = performance.now() - start;
      return show(...a);
    };
    const start = performance.now();
    const seen = new MutationObserver(() => {
      if (!status.textContent.includes('at ' + to + ', 400; the path stays for all 100,000')) return;
      seen.disconnect();
      program.swingbyShow = show;
      resolve([first, performance.now() - start]);
    });
    seen.observe(status, {childList: true, characterData: true, subtree: true});
    program._webkey(0);
    program._webkey(77);
  }), x);
}

// A drag of a planet along the points given (the first is the planet's), driven from
// inside the page as a real mouse is delivered: a press, then one move at
// each display refresh, then the release.  Returns the pictures the canvas
// drew a second while dragging, and the display's refreshes a second.
async function dragrate(page, points) {
  return page.evaluate((along) => new Promise((resolve) => {
    const canvas = document.getElementById('screen');
    const b = canvas.getBoundingClientRect();
    // The mouse's pointer id (1 in Chromium, 0 in Firefox), so that the page
    // may capture it as it does at a real press.
    const pointerid = [1, 0].find((id) => {
      try {
        canvas.setPointerCapture(id);
        canvas.releasePointerCapture(id);
        return true;
      } catch {
        return false;
      }
    });
    const send = (type, [x, y], buttons) => canvas.dispatchEvent(new PointerEvent(type, {
      pointerId: pointerid, pointerType: 'mouse', isPrimary: true, button: type === 'pointermove' ? -1 : 0, buttons,
      clientX: b.left + ((x + 0.5) * b.width) / 640, clientY: b.top + ((y + 0.5) * b.height) / 480,
      bubbles: true, cancelable: true,
    }));
    // Each move comes as a task of its own just after a refresh, as input
    // does that comes between frames: a move sent inside a refresh's
    // callbacks would have its picture wait a frame more than any real one.
    let i = 1;
    const channel = new MessageChannel();
    channel.port1.onmessage = () => send('pointermove', along[i++], 1);
    send('pointerdown', along[0], 1);
    let from = null;
    const tick = (now) => {
      if (from === null) from = [now, window.drawn];
      if (i < along.length) {
        channel.port2.postMessage(0);
        requestAnimationFrame(tick);
        return;
      }
      send('pointerup', along[along.length - 1], 0);
      const seconds = (now - from[0]) / 1000;
      resolve([(window.drawn - from[1]) / seconds, (along.length - 1) / seconds]);
    };
    requestAnimationFrame(tick);
  }), points);
}

if (only === '' || only === 'editor') {
  for (const planets of [1, 5, 20]) {
    const page = await newpage(browser);
    await page.evaluateOnNewDocument(() => {
      window.drawn = 0;
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (...a) { window.drawn++; return put.apply(this, a); };
    });
    await page.goto(base + '?planets=5&seed=1&speed=1000&name=bench&field=' + zerofield(planets));
    await waitfor(page, () => document.getElementById('status').textContent.startsWith('running'), null, 20);
    await page.click('#edit');
    await waitfor(page, () => document.getElementById('status').textContent.includes('stays for all'), null, 20);
    const first = [];
    const whole = [];
    for (let i = 1; i <= 11; i++) {
      const [a, b] = await previewtime(page, 320 + i);
      first.push(a);
      whole.push(b);
    }
    console.log(planets + ' planet' + (planets === 1 ? '' : 's') + ': from the key to the first picture ' +
                spread(first) + ', to the words of the whole path ' + spread(whole));
    if (planets === 5) {
      // The first planet across the picture and back, five times, one
      // move of 2 pixels a refresh.
      const across = [];
      for (let x = 100; x < 600; x += 2) across.push([x, 100 + ((x - 100) % 200)]);
      const drawn = [];
      const refreshes = [];
      for (let run = 0; run < 5; run++) {
        const [d, f] = await dragrate(page, run % 2 === 0 ? across : [...across].reverse());
        drawn.push(d);
        refreshes.push(f);
      }
      const end = await page.$eval('#status', (s) => s.textContent);
      const last = across[across.length - 1];
      const back = end.includes('planet 1 of 5') && end.includes('at ' + last[0] + ', ' + last[1] + ';');
      console.log('a drag across the picture at 5 planets, one move a refresh: ' + spread(drawn, 1, '') +
                  ' pictures drawn a second, at ' + spread(refreshes, 1, '') + ' display refreshes a second' +
                  (back ? '' : ' (the planet did not follow: ' + end + ')'));
    }
    await page.close();
  }
}

// Over five seconds: the main thread's busy share, as the DevTools
// protocol counts it (Chromium only), and the pictures the program handed
// the page and those the canvas drew, each a second; with refreshes, the
// display's refreshes a second too (counting them costs the page a little).
async function watch(page, session, refreshes) {
  const task = async () => session === null ? 0 : (await session.send('Performance.getMetrics')).metrics
    .find((m) => m.name === 'TaskDuration').value;
  const before = await task();
  const counts = await page.evaluate((counting) => new Promise((resolve) => {
    const at = [window.shown, window.drawn];
    let count = 0;
    const start = performance.now();
    const done = () => resolve([window.shown - at[0], window.drawn - at[1], count]);
    const tick = () => {
      count++;
      if (performance.now() - start < 5000) requestAnimationFrame(tick);
      else done();
    };
    if (counting) requestAnimationFrame(tick);
    else setTimeout(done, 5000);
  }), refreshes);
  const busy = (await task() - before) / 5;
  const second = (n) => (n / 5).toFixed(1);
  return (session === null ? '' : (100 * busy).toFixed(1) + '% of the main thread, ') + second(counts[0]) +
    ' pictures a second, ' + second(counts[1]) + ' drawn' +
    (refreshes ? ', at ' + second(counts[2]) + ' display refreshes a second' : '');
}

if (only === '' || only === 'idle') {
  const page = await newpage(browser);
  await page.evaluateOnNewDocument(() => {
    window.drawn = 0;
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...a) { window.drawn++; return put.apply(this, a); };
  });
  await page.goto(base + '?planets=5&seed=1&speed=1000');
  await waitfor(page, () => document.getElementById('status').textContent.startsWith('running'), null, 20);
  await page.evaluate(() => {
    window.shown = 0;
    const show = window.swingby.swingbyShow;
    window.swingby.swingbyShow = (...a) => { window.shown++; return show(...a); };
  });
  let session = null;
  if (engine === 'chromium') {
    session = await page.createCDPSession();
    await session.send('Performance.enable');
  }
  await pause(1000);
  console.log('at 1,000 steps a second: ' + await watch(page, session, false));
  await page.click('#pause');
  console.log('paused: ' + await watch(page, session, false));
  await page.click('#pause');
  await page.focus('#screen');
  await page.keyboard.press('L');
  console.log('at the load prompt: ' + await watch(page, session, false));
  await page.keyboard.press('Enter');
  await page.select('#speed', '0');
  await pause(1000);
  console.log('at full speed: ' + await watch(page, session, true));
  await page.close();
}
await browser.close();
server.close();

// Rewinding a page run: a flight of keys and pad taps (a save, and a load
// typed at the prompt, among them) rewound to each key, to steps between
// them and to its end shows on the canvas the same pixels whether the rewind
// starts at one of the run's checkpoints or, in a page that takes none, at
// the start, and up to the load (whose prompt only the page draws on the
// screen) the picture of a native headless replay stopped at that step;
// played on from a step between keys, its flight is the one cut there.
//
//   node rewindtest.mjs WEB_BUILD_DIR SWINGBY PICTURECHECK [--engine=firefox]

import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {argumentpaths, canvaspixels, check, ended, finish, launch, newpage, pause, serve, startedat, statusline,
        waitfor} from './harness.mjs';
import {cutat, flightkeys} from '../../web/timeline.js';

const [webdir, swingby, picturecheck] = argumentpaths();
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'swingbyrewind.'));
const {server, base} = await serve(webdir);
const browser = await launch();

// The native program's picture of the flight at a step.
function nativeat(flight, until) {
  const shot = path.join(work, path.basename(flight) + '.' + until + '.png');
  if (!fs.existsSync(shot))
    spawnSync(swingby, [], {cwd: work, env: {...process.env, SWINGBY_VIDEO: 'headless', SWINGBY_REPLAY: flight,
                                              SWINGBY_UNTIL: String(until), SWINGBY_SCREENSHOT: shot}});
  return shot;
}

function same(shot, rgba) {
  const file = path.join(work, 'canvas.rgba');
  fs.writeFileSync(file, rgba);
  const r = spawnSync(picturecheck, ['same', shot, file], {encoding: 'utf8'});
  return [r.status === 0, (r.stdout + r.stderr).trim()];
}

const pageflight = (page) => page.evaluate(async () => {
  const a = document.getElementById('flightfile');
  return a.hidden ? null : (await fetch(a.href)).text();
});
const keysteps = (page) => page.$$eval('#timeline button', (bs) => bs.map((b) => Number(b.dataset.steps)));

// Rewinds with the slider to a step; the canvas then, and the step of the
// checkpoint the run started at.
async function rewind(page, steps) {
  await page.$eval('#rewindto', (s, n) => {
    s.value = String(n);
    s.dispatchEvent(new Event('change'));
  }, steps);
  const status = await ended(page, 30);
  return {status, rgba: await canvaspixels(page), from: await page.$eval('#rewindto', (s) => Number(s.dataset.from))};
}

try {
  // A run flown by hand at 100,000 steps a second: the pad, the keyboard,
  // a save and a load of it, then q.
  const page = await newpage(browser);
  await startedat(page, base + '?planets=6&seed=321&speed=100000&checkpointsteps=40000');
  const pad = (code) => page.click('#controls button[data-code="' + code + '"]');
  const key = async (k) => {
    await page.focus('#screen');
    await page.keyboard.press(k);
  };
  for (const press of [() => pad(54), () => key('9'), () => pad(32), () => pad(83), () => key('L')]) {
    await pause(450);
    await press();
  }
  await pause(200);
  await page.keyboard.type('orbsnapA');
  await page.keyboard.press('Enter');
  await pause(450);
  await pad(51);
  await pause(450);
  await key('q');
  check('the run flown by hand ends at q', (await ended(page, 20)) === '0');
  const text = await pageflight(page);
  const flight = path.join(work, 'page.flight');
  fs.writeFileSync(flight, text || '');
  const keys = await keysteps(page);
  check('its flight holds the pad\'s keys, the keyboard\'s and the load it typed', keys.length === 6 &&
        /\n[0-9a-f]+ 6\n[0-9a-f]+ 9\n[0-9a-f]+ \\x20\n[0-9a-f]+ S\n[0-9a-f]+ L\ntyped orbsnapA\nfield /.test(text),
        text);
  // A copy of it with CRLF line ends, as the program plays it, has the
  // same keys on the timeline and is cut at a step to the same flight.
  const crlf = (text || '').replace(/\n/g, '\r\n');
  const cutstep = BigInt(Math.floor((keys[2] + keys[3]) / 2));
  check('a CRLF copy of it has the same keys on the timeline and is cut the same',
        JSON.stringify(flightkeys(crlf).keys.map((k) => [String(k.steps), k.key])) ===
        JSON.stringify(flightkeys(text || '').keys.map((k) => [String(k.steps), k.key])) &&
        cutat(crlf, cutstep) === cutat(text || '', cutstep), cutat(crlf, cutstep));
  const end = Number(await page.$eval('#rewindto', (s) => s.max));
  check('the slider spans the flight, and says where it is in words',
        await page.$eval('#rewindto', (s) => s.labels[0].textContent === 'Rewind to' &&
                         s.getAttribute('aria-valuetext') === 'step ' + Number(s.max).toLocaleString('en') + ' of ' +
                         Number(s.max).toLocaleString('en')), end);

  // Each key, a step between each two, and the end.
  const stops = [...keys];
  for (let k = 0; k + 1 < keys.length; k++) stops.push(Math.floor((keys[k] + keys[k + 1]) / 2) + 7);
  stops.push(end);
  const shown = new Map();
  for (const steps of stops) {
    const r = await rewind(page, steps);
    check('rewound to step ' + steps + ', from the checkpoint at ' + r.from, r.status === '0', r.status);
    shown.set(steps, r);
    if (steps > keys[4]) continue;
    const [ok, why] = same(nativeat(flight, steps), r.rgba);
    check('the canvas is the native replay\'s', ok, why);
  }
  check('rewinds past the first checkpoints start at one',
        [...shown.values()].filter((r) => r.from > 0).length >= stops.length - 2,
        JSON.stringify([...shown].map(([s, r]) => [s, r.from])));
  // A key button, and the keyboard on the slider: one step back from the end.
  await page.$$eval('#timeline button', (bs) => bs[3].click());
  const [bykey] = same(nativeat(flight, keys[3]), (await ended(page, 30)) === '0' ? await canvaspixels(page) : '');
  check('a key\'s button rewinds to the step before it', bykey);
  await page.focus('#rewindto');
  await page.keyboard.down('Shift');
  await page.keyboard.press('End');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.up('Shift');
  await ended(page, 30);
  check('the keyboard moves the slider, Shift and an arrow one step',
        await waitfor(page, (n) => document.getElementById('rewindto').value === String(n) &&
                      document.body.dataset.exitstatus !== undefined, end - 1, 30), await statusline(page));
  shown.set(end - 1, {rgba: await canvaspixels(page), from: await page.$eval('#rewindto', (s) => Number(s.dataset.from))});
  check('the keyboard stays on the slider', await page.evaluate(() => document.activeElement.id === 'rewindto'));

  // The same flight in a page that takes no checkpoints: the same pixels.
  {
    const plain = await newpage(browser);
    const address = '?checkpointsteps=0&until=' + end + '&flight=' +
      Buffer.from(zlib.deflateRawSync(Buffer.from(text || ''))).toString('base64url');
    await plain.goto(base + address);
    check('a page without checkpoints plays the flight to its end', (await ended(plain, 30)) === '0');
    for (const steps of [...shown.keys()].filter((s) => shown.get(s).from > 0)) {
      const r = await rewind(plain, steps);
      check('rewound to step ' + steps + ' from the start, the same pixels as from the checkpoint at ' +
            shown.get(steps).from, r.from === 0 && Buffer.compare(r.rgba, shown.get(steps).rgba) === 0, r.from);
    }
    await plain.close();
  }

  // A flight of 30 keys, one every 1,000 steps: the list shows the twelve
  // nearest the slider's step, and the previous and next key buttons step
  // through every key, the keyboard staying on them.
  {
    const many = await newpage(browser);
    await many.goto(base + '?planets=5&seed=1&stepsperkey=1000&keys=' + encodeURIComponent('\r'.repeat(30)));
    check('a run of 30 keys ends', (await ended(many, 30)) === '0');
    const listed = () => keysteps(many);
    const label = (id) => many.$eval(id, (b) => [b.getAttribute('aria-label'), b.getAttribute('aria-disabled')]);
    check('at its end the list shows its last twelve keys', JSON.stringify(await listed()) ===
          JSON.stringify(Array.from({length: 12}, (_, k) => (19 + k) * 1000)), JSON.stringify(await listed()));
    check('and the buttons name the keys either side', JSON.stringify([await label('#previouskey'),
          await label('#nextkey')]) === JSON.stringify([['previous key: rewind to step 30,000, before the key Enter',
          'false'], ['next key: none', 'true']]), JSON.stringify([await label('#previouskey'), await label('#nextkey')]));
    await rewind(many, 1);
    check('rewound to the start, the list shows the first twelve', JSON.stringify(await listed()) ===
          JSON.stringify(Array.from({length: 12}, (_, k) => (k + 1) * 1000)), JSON.stringify(await listed()));
    check('with no key before it', (await label('#previouskey'))[1] === 'true');
    const reached = [];
    await many.focus('#nextkey');
    for (let k = 0; k < 31; k++) {
      await many.keyboard.press('Enter');
      if ((await ended(many, 30)) !== '0') break;
      reached.push(Number(await many.$eval('#rewindto', (r) => r.value)));
    }
    check('next key reaches every key in turn, from the keyboard, and stops at the last',
          JSON.stringify(reached) === JSON.stringify([...Array.from({length: 30}, (_, k) => (k + 1) * 1000), 30000]),
          JSON.stringify(reached));
    check('the keyboard stays on it', await many.evaluate(() => document.activeElement.id === 'nextkey'));
    await many.focus('#previouskey');
    await many.keyboard.press('Enter');
    await ended(many, 30);
    check('previous key goes back one', await many.$eval('#rewindto', (r) => r.value) === '29000');
    await many.$eval('#timeline button[data-steps="21000"]', (b) => b.focus());
    await many.keyboard.press('Enter');
    await ended(many, 30);
    check('a key of the list rewinds to it, and the list, drawn again around it, keeps the keyboard on it',
          await many.$eval('#rewindto', (r) => r.value) === '21000' && JSON.stringify(await listed()) ===
          JSON.stringify(Array.from({length: 12}, (_, k) => (15 + k) * 1000)) &&
          await many.evaluate(() => document.activeElement.dataset.steps === '21000'), JSON.stringify(await listed()));
    await many.close();
  }

  // Played on from a step between the third and the fourth key: the flight
  // is the first three keys, then what came after.
  const between = Math.floor((keys[2] + keys[3]) / 2) + 7;
  await rewind(page, between);
  await page.click('#playon');
  check('played on from a step between keys, the keys are the user\'s',
        await waitfor(page, () => document.getElementById('status').textContent.includes(
            'the flight is over: the keys are yours'), null, 20), await statusline(page));
  await page.focus('#screen');
  await page.keyboard.press('q');
  check('and q ends that run', (await ended(page, 20)) === '0');
  const branch = await pageflight(page);
  const lines = (t) => t.split('\n').filter((l) => /^[0-9a-f]+ /.test(l));
  check('its flight is the keys before that step and what came after',
        branch !== null && lines(branch).join() === lines(text).slice(0, 3).join() &&
        branch.startsWith(text.slice(0, text.indexOf(lines(text)[3]))), branch);
  fs.writeFileSync(path.join(work, 'branch.flight'), branch || '');
  check('and to that step its picture is the old flight\'s', fs.readFileSync(nativeat(flight, between)).equals(
    fs.readFileSync(nativeat(path.join(work, 'branch.flight'), between))));
  await page.close();
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, {recursive: true, force: true});
}
finish();

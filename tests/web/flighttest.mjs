// Flights between the page and the native program: one recorded natively
// plays in the page to the canvas's exact pixels, one recorded in the page
// plays natively to the same picture, and the page's own link plays its
// flight again.
//
//   node flighttest.mjs WEB_BUILD_DIR SWINGBY PICTURECHECK [--engine=firefox]

import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import {argumentpaths, canvaspixels, check, ended, finish, launch, newpage, pause, serve, statusline, waitfor}
  from './harness.mjs';

const [webdir, swingby, picturecheck] = argumentpaths();
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'swingbyflight.'));
const {server, base} = await serve(webdir);
const browser = await launch();
const context = await browser.createBrowserContext();

const base64url = (bytes) => Buffer.from(bytes).toString('base64url');

// The native program, headless, in an empty directory; its stats line's steps.
function native(env, input = '') {
  const dir = fs.mkdtempSync(path.join(work, 'run.'));
  const r = spawnSync(swingby, [], {
    input, cwd: dir, encoding: 'utf8',
    env: {...process.env, SWINGBY_VIDEO: 'headless', SWINGBY_STATS: '1', ...env},
  });
  const steps = /steps=(\d+)/.exec(r.stderr);
  return {steps: steps ? steps[1] : null, err: r.stderr, dir};
}

async function samepicture(what, page, shot) {
  const rgba = path.join(work, 'canvas.rgba');
  fs.writeFileSync(rgba, await canvaspixels(page));
  const same = spawnSync(picturecheck, ['same', shot, rgba], {encoding: 'utf8'});
  check(what, same.status === 0, (same.stdout + same.stderr).trim());
}

// The flight the page has written, through its download link.
async function pageflight(page) {
  return page.evaluate(async () => {
    const a = document.getElementById('flightfile');
    return a.hidden ? null : (await fetch(a.href)).text();
  });
}

try {
  // Recorded natively, with a save; played in the page to the same step.
  {
    const flight = path.join(work, 'native.flight');
    const shot = path.join(work, 'native.png');
    const live = native({SWINGBY_SEED: '1234', SWINGBY_STEPS_PER_KEY: '50000', SWINGBY_RECORD: flight,
                         SWINGBY_SCREENSHOT: shot}, '66 9S3\r');
    const address = '?flight=' + base64url(zlib.deflateRawSync(fs.readFileSync(flight))) + '&until=' + live.steps;
    const page = await newpage(browser, context);
    await page.goto(base + address);
    const status = await ended(page, 60);
    check('a native flight plays in the page to its last step', status === '0', status);
    await samepicture('the canvas equals the native run\'s picture pixel for pixel', page, shot);
    await page.close();
  }

  // Recorded in the window under Xvfb (tests/flightwindow.sh, which makes
  // them anew with SWINGBY_KEEP): a save and a typed load; a failed save
  // and a name longer than the prompt takes.  Played in the page to the
  // window's last step, the canvas is the window's screenshot: the prompt
  // and the typed names included, no message of the program's on it.
  for (const name of ['load', 'odd']) {
    const flight = new URL('window/' + name + '.flight', import.meta.url);
    const shot = new URL('window/' + name + '.png', import.meta.url).pathname;
    const steps = native({SWINGBY_REPLAY: flight.pathname}).steps;
    const page = await newpage(browser, context);
    await page.goto(base + '?flight=' + base64url(zlib.deflateRawSync(fs.readFileSync(flight))) + '&until=' + steps);
    check('the window\'s ' + name + ' flight plays in the page', (await ended(page, 60)) === '0');
    await samepicture('to the window\'s picture pixel for pixel', page, shot);
    await page.close();
  }

  // Recorded in the page (scripted keys), played natively.
  let link = null;
  let canvasfile = null;
  {
    const page = await newpage(browser, context);
    await page.goto(base + '?planets=9&seed=99&stepsperkey=40000&keys=' + encodeURIComponent('6 9S33\r7'));
    const status = await ended(page, 60);
    check('a scripted page run ends by itself', status === '0', status);
    const text = await pageflight(page);
    check('the page offers its flight as a file', text !== null && text.startsWith('swingby-flight 1\nplanets 9\n'),
          text);
    const flight = path.join(work, 'page.flight');
    fs.writeFileSync(flight, text || '');
    const shot = path.join(work, 'replayed.png');
    const replay = native({SWINGBY_REPLAY: flight, SWINGBY_SCREENSHOT: shot});
    check('the native program plays it', replay.err.startsWith('steps='), replay.err);
    await samepicture('its picture equals the canvas pixel for pixel', page, shot);
    check('the replay wrote no file', fs.readdirSync(replay.dir).length === 0, fs.readdirSync(replay.dir));
    canvasfile = shot;
    await page.click('#flightlink');
    await waitfor(page, () => document.getElementById('flightlink').dataset.link !== undefined);
    link = await page.evaluate(() => document.getElementById('flightlink').dataset.link);
    check('"link to this flight" makes an address with the flight', link !== undefined && link.includes('#flight='),
          link);
    await page.close();
  }

  // The page's link, opened in a fresh page: the same flight again; after
  // it, the keys are the user's.
  if (link) {
    const page = await newpage(browser, context);
    await page.goto(link);
    // Watched from the start: a short flight is over at once, and words
    // about escapes may follow a few seconds later.
    check('the page says when the flight is over, and how to take over',
          await waitfor(page, () => document.getElementById('status').textContent.includes(
              'the flight is over; go on to take over'), null, 30), await statusline(page));
    // It stays on the sender's last picture, paused.
    await pause(1000);
    await samepicture('the shared flight ends on the sender\'s last picture', page, canvasfile);
    check('paused, with "go on" to take over',
          (await page.$eval('#pause', (b) => b.getAttribute('aria-pressed') + ' ' + b.textContent)) === 'true go on');
    await page.click('#pause');
    await page.keyboard.press('q');
    const status = await ended(page, 20);
    check('after the linked flight, q is the user\'s and ends the run', status === '0', status);
    const text = await pageflight(page);
    const steps = text === null ? null : text.split('\n').filter((l) => /^[0-9a-f]+ /.test(l)).length;
    check('the run recorded the flight and what came after it', steps === 8, text);
    await page.close();
    const until = new URL(link);
    until.searchParams.set('until', native({SWINGBY_REPLAY: path.join(work, 'page.flight')}).steps);
    const again = await newpage(browser, context);
    await again.goto(until.href);
    check('the link to its last step ends there', (await ended(again, 60)) === '0');
    await samepicture('with the page\'s own picture', again, canvasfile);
    await again.close();
  }

  // The timeline: rewound to a key, the picture of the step before it; then
  // played on from there by hand, a flight of the keys before it.
  {
    const page = await newpage(browser, context);
    await page.goto(base + '?planets=9&seed=99&stepsperkey=40000&keys=' + encodeURIComponent('6 9S33\r7'));
    await ended(page, 60);
    const marks = await page.$$eval('#timeline button', (bs) => bs.map((b) => [b.textContent, b.dataset.steps]));
    check('the timeline marks each key at its step', JSON.stringify(marks) === JSON.stringify(
      [['6', '40000'], ['space', '80000'], ['9', '120000'], ['S', '160000'], ['3', '200000'], ['3', '240000'],
       ['Enter', '280000'], ['7', '320000']]), JSON.stringify(marks));
    await page.$$eval('#timeline button', (bs) => bs[4].click());
    check('a rewind ends at the step before its key', (await ended(page, 60)) === '0');
    const shot = path.join(work, 'rewound.png');
    native({SWINGBY_REPLAY: path.join(work, 'page.flight'), SWINGBY_UNTIL: '200000', SWINGBY_SCREENSHOT: shot});
    await samepicture('the rewound canvas is the native replay stopped there', page, shot);
    await page.click('#playon');
    check('played on from there, the keys are the user\'s',
          await waitfor(page, () => document.getElementById('status').textContent.includes(
              'the flight is over: the keys are yours'), null, 20), await statusline(page));
    await page.keyboard.press('q');
    check('and q ends that run', (await ended(page, 20)) === '0');
    const text = await pageflight(page);
    const keys = text === null ? [] : text.split('\n').filter((l) => /^[0-9a-f]+ /.test(l));
    check('its flight is the first four keys and what came after', keys.join(',') === '9c40 6,9c40 \\x20,9c40 9,9c40 S',
          keys.join(','));
    await page.close();
  }

  // The kept flights, in a context of their own: each run's flight in the
  // browser's storage under a free name, listed in every tab, deleted with
  // undo, and played again from the list.
  {
    const own = await browser.createBrowserContext();
    const kept = (page) => page.$$eval('#flightfiles li a', async (as) =>
      Promise.all(as.map(async (a) => [a.textContent, await (await fetch(a.href)).text()])));
    const other = await newpage(browser, own);
    await other.goto(base + '?seed=5');
    await waitfor(other, () => document.getElementById('status').textContent.includes('running'), null, 20);
    const page = await newpage(browser, own);
    const flights = [];
    for (const keys of ['6 9S33\r7', '4 2 q']) {
      await page.goto(base + '?planets=9&seed=99&stepsperkey=40000&keys=' + encodeURIComponent(keys));
      await ended(page, 60);
      flights.push(await pageflight(page));
      await waitfor(page, (n) => document.querySelectorAll('#flightfiles li').length === n, flights.length, 10);
    }
    const want = JSON.stringify([['flight', flights[0]], ['flight-2', flights[1]]]);
    check('each run\'s flight is kept under a free name, none replaced', JSON.stringify(await kept(page)) === want,
          JSON.stringify(await kept(page)));
    check('the other tab lists them too',
          await waitfor(other, () => document.querySelectorAll('#flightfiles li').length === 2, null, 10) &&
          JSON.stringify(await kept(other)) === want, JSON.stringify(await kept(other)));
    await page.click('#flightfiles button[aria-label="Delete flight"]');
    check('a delete takes the flight from every tab', await waitfor(other,
      () => [...document.querySelectorAll('#flightfiles li a')].map((a) => a.textContent).join() === 'flight-2',
      null, 10), JSON.stringify(await kept(other)));
    await waitfor(page, () => document.getElementById('status').textContent.includes('deleted flight'), null, 5);
    await page.click('#offer');
    check('undo brings it back, the same bytes, in every tab', await waitfor(other,
      () => document.querySelectorAll('#flightfiles li').length === 2, null, 10) &&
      JSON.stringify(await kept(other)) === want, JSON.stringify(await kept(other)));
    // Played from the list, then flown on: a new flight, kept beside the two.
    await page.click('#flightfiles button[aria-label="Play flight-2"]');
    check('a kept flight plays again, to its last picture',
          await waitfor(page, () => document.getElementById('status').textContent.includes(
              'the flight is over; go on to take over'), null, 20), await statusline(page));
    await page.click('#pause');
    await page.keyboard.press('q');
    await ended(page, 20);
    const after = await waitfor(page, () => document.querySelectorAll('#flightfiles li').length === 3, null, 10)
      ? await kept(page) : [];
    check('and what was flown on is kept as flight-3, the others as they were',
          after.length === 3 && after[2][0] === 'flight-3' && JSON.stringify(after.slice(0, 2)) === want &&
          after[2][1].startsWith(flights[1].slice(0, flights[1].indexOf('end '))), JSON.stringify(after));
    await own.close();
  }

  // An address whose flight does not decode: one line, and a run without it.
  // A link of zeros is inflated no further than any flight goes.
  const zeros = base64url(zlib.deflateRawSync(Buffer.alloc(6 << 20)));
  for (const bad of ['!!!', base64url(Buffer.from('no deflate here')), zeros]) {
    const page = await newpage(browser, context);
    await page.goto(base + '?seed=5#flight=' + bad);
    await waitfor(page, () => document.getElementById('status').textContent.includes('running'), null, 20);
    const said = await statusline(page);
    check('an address whose flight does not decode says so (' + bad.slice(0, 20) + ')',
          said.includes('the address\'s flight does not decode') && said.includes('starts without it') &&
          (bad !== zeros || said.includes('more than any flight')), said);
    await page.close();
  }
  // A run by hand whose last key comes 3 s before its end: the flight was
  // written once meanwhile, cut short, and is kept once, whole.
  {
    const own = await browser.createBrowserContext();
    const page = await newpage(browser, own);
    const listed = (page) => page.$$eval('#flightfiles li a', async (as) =>
      Promise.all(as.map(async (a) => [a.textContent, await (await fetch(a.href)).text()])));
    await page.goto(base + '?planets=5&seed=7&speed=10000');
    await waitfor(page, () => document.getElementById('status').textContent.includes('running'), null, 20);
    await page.keyboard.press('6');
    await pause(3000);
    await page.keyboard.press('q');
    await ended(page, 20);
    const whole = await pageflight(page);
    await waitfor(page, () => document.querySelectorAll('#flightfiles li').length >= 1, null, 10);
    await pause(500);
    const list = await listed(page);
    check('a run that ends 3 s after its last key is kept once, whole',
          list.length === 1 && list[0][0] === 'flight' && list[0][1] === whole &&
          /\nend [0-9a-f]+\n$/.test(whole), JSON.stringify(list) + ' ' + whole);
    check('its flight records the speed it was flown at', whole !== null && whole.includes('\nspeed 10000\n'), whole);
    await own.close();
  }
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, {recursive: true, force: true});
}
finish();

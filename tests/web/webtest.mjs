// The browser build in a headless browser, as a person would use it.
//
//   node webtest.mjs WEB_BUILD_DIR SWINGBY PICTURECHECK [--engine=firefox]
//
// Prints one line per check and "N passed, N failed" at the end.

import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {argumentpaths, canvaspixels, check, drop, ended, finish, launch, lit, newpage, pause, serve, statusline, text,
        waitfor} from './harness.mjs';

const [webdir, swingby, picturecheck] = argumentpaths();
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'swingbyweb.'));
const {server, base} = await serve(webdir);
const browser = await launch();
const context = await browser.createBrowserContext();

const ega = new Set(['000000', '0000aa', '00aa00', '00aaaa', 'aa0000', 'aa00aa', 'aa5500', 'aaaaaa',
                     '555555', '5555ff', '55ff55', '55ffff', 'ff5555', 'ff55ff', 'ffff55', 'ffffff']);
function colours(pixels) {
  const seen = new Map();
  for (let i = 0; i < pixels.length; i += 4) {
    const c = [0, 1, 2].map((k) => pixels[i + k].toString(16).padStart(2, '0')).join('');
    seen.set(c, (seen.get(c) || 0) + 1);
  }
  return seen;
}
const isrunning = () => document.getElementById('status').textContent === 'running';
try {
  // A scripted run shows exactly the picture of the same headless run, and
  // each key (the end of the script is one too) comes after exactly its
  // steps, at full speed and paced, in batches whatever the pace.
  for (const [stepsperkey, speed] of [[50000, 0], [9000, 100000]]) {
    const keys = '66 9\r3';
    const page = await newpage(browser, context);
    let stats = '';
    page.on('console', (message) => { if (message.text().startsWith('steps=')) stats = message.text(); });
    await page.goto(base + '?planets=6&seed=1234&stats=1&stepsperkey=' + stepsperkey + '&speed=' + speed +
                    '&keys=' + encodeURIComponent(keys));
    const status = await ended(page, 60);
    const what = ' (' + stepsperkey + ' steps a key, ' + (speed ? speed + ' steps a second' : 'full speed') + ')';
    check('a scripted run ends by itself with status 0' + what, status === '0', status);
    check('its keys come after exactly their steps' + what,
          stats.startsWith('steps=' + 7 * stepsperkey + ' '), stats);
    fs.writeFileSync(path.join(work, 'canvas.rgba'), await canvaspixels(page));
    const shot = path.join(work, 'headless.png');
    spawnSync(swingby, ['6'], {
      input: keys,
      cwd: work,
      env: {...process.env, SWINGBY_VIDEO: 'headless', SWINGBY_SEED: '1234', SWINGBY_STEPS_PER_KEY: String(stepsperkey),
            SWINGBY_SCREENSHOT: shot},
    });
    const same = spawnSync(picturecheck, ['same', shot, path.join(work, 'canvas.rgba')], {encoding: 'utf8'});
    check('the canvas equals the headless screenshot pixel for pixel' + what, same.status === 0,
          (same.stdout + same.stderr).trim());
    await page.close();
  }

  // A person at the keyboard.
  const page = await newpage(browser, context);
  await page.goto(base + '?planets=5&seed=77&speed=4000');
  await waitfor(page, isrunning);
  await pause(300);
  let pixels = await canvaspixels(page);
  const seen = colours(pixels);
  check('the canvas shows only EGA colours', [...seen.keys()].every((c) => ega.has(c)), [...seen.keys()]);
  check('the field is drawn: attracting and repelling planets', seen.has('55ff55') && seen.has('5555ff'));

  await page.keyboard.press('S');
  await waitfor(page, () => document.getElementById('files').textContent.includes('orbsnapA'), null, 10);
  check('S saves orbsnapA', (await text(page, '#files')).includes('orbsnapA'));
  await page.reload();
  await waitfor(page, isrunning);
  await pause(500);
  check('a reload still lists the saved file', (await text(page, '#files')).includes('orbsnapA'));

  // An empty field: the probe rests until "6" moves it to the right.
  await page.goto(base + '?planets=-1&seed=5&speed=4000');
  await waitfor(page, isrunning);
  await pause(300);
  const before = lit(await canvaspixels(page));
  await page.keyboard.press('6');
  await pause(500);
  const after = lit(await canvaspixels(page));
  const row = (i) => Math.floor(i / 640);
  check('at rest the probe covers one pixel', before.length === 1, before.length);
  check('"6" steers it right along its row',
        after.length > 20 && after.every((i) => row(i) === row(before[0])), after.length);

  // A field file dropped on the page is stored and loads with L.
  const field = Buffer.from(new Int16Array([300, 240, 1, 320, 240, 5000]).buffer);
  await drop(page, 'dropped', field);
  await waitfor(page, () => document.getElementById('files').textContent.includes('dropped'), null, 10);
  check('a dropped file is listed', (await text(page, '#files')).includes('dropped'));
  await page.keyboard.press('L');
  await pause(200);
  await page.keyboard.type('dropped');
  await page.keyboard.press('Enter');
  await pause(300);
  pixels = await canvaspixels(page);
  const centre = (240 * 640 + 320) * 4;
  check('L loads it: its planet stands at (320, 240) in light green',
        pixels[centre] === 0x55 && pixels[centre + 1] === 0xff && pixels[centre + 2] === 0x55,
        [...pixels.slice(centre, centre + 3)]);
  const prompt = lit(pixels).filter((i) => row(i) < 16).length;
  check('the prompt and the name stand on the first text line', prompt > 100, prompt);

  // The page checks a dropped file by the program's rules, in the
  // program's words: each case, dropped on the page and loaded by the native
  // program, gives the same outcome.
  const words = (...w) => Buffer.from(new Int16Array(w).buffer);
  const fieldcases = [
    [Buffer.alloc(0), 'it is 0 bytes long; a field file has at least 6'],
    [Buffer.from([1, 2, 3]), 'it is 3 bytes long; a field file has at least 6'],
    [words(1, 2, 21), 'it claims 21 planets; a field holds at most 20'],
    [words(1, 2, 2, 10, 10, 5), 'it is cut short: 12 bytes, where 2 planets take 18'],
    [words(1, 2, 1, 10, 10), 'it is cut short: 10 bytes, where 1 planets take 12'],
    [words(1, 2, -1), null],
    [words(1, 2, -32768), null],
    [words(1, 2, 0, 99), null],
    [words(1, 2, 1, 10, 10, -5), null],
    [words(1, 2, 20, ...Array(60).fill(7)), null],
  ];
  for (const [n, [bytes, why]] of fieldcases.entries()) {
    const name = 'case' + n;
    fs.writeFileSync(path.join(work, name), bytes);
    const native = spawnSync(swingby, ['5'], {
      input: 'L' + name + '\n',
      cwd: work,
      encoding: 'utf8',
      env: {...process.env, SWINGBY_VIDEO: 'headless', SWINGBY_STEPS_PER_KEY: '10'},
    });
    const wanted = why === null ? '' : 'cannot load ' + name + ': ' + why;
    check('the program: ' + (why || bytes.length + ' bytes load'), native.stderr.trim() === wanted, native.stderr);
    await drop(page, name, bytes);
    const said = why === null ? 'stored ' + name : 'cannot store ' + name + ': ' + why;
    await waitfor(page, (t) => document.getElementById('status').textContent === t, said);
    check('the page says the same', (await statusline(page)) === said, await statusline(page));
  }

  await page.keyboard.press('q');
  const status = await ended(page, 10);
  check('"q" ends it with status 0', status === '0', status);
  check('the page says so', (await statusline(page)) === 'The run has ended.', await statusline(page));

  // At 1,000 steps a second, two seconds at the load prompt buy no burst
  // after it.  Seed 2 starts the probe at (18, 335) in an empty field; "6"
  // moves it a quarter of a pixel a step, the prompt clears the screen, and
  // the trail in its row then counts the steps after the prompt: six or so
  // pixels between two looks 25 ms apart, where two seconds' worth at once
  // would be 500.
  {
    const paced = await newpage(browser, context);
    await paced.goto(base + '?planets=-1&seed=2&speed=1000');
    await waitfor(paced, isrunning);
    await paced.keyboard.press('6');
    await pause(100);
    await paced.keyboard.press('l');
    await pause(2000);
    await paced.keyboard.press('Enter');
    // The first look at which the trail has come back: on a busy machine
    // the page may take a while to step again.  Only the row is read, since
    // reading the whole canvas takes seconds there.
    const rowlit = () => paced.evaluate(() => {
      const d = document.getElementById('screen').getContext('2d').getImageData(0, 335, 640, 1).data;
      let n = 0;
      for (let i = 0; i < d.length; i += 4) n += d[i] || d[i + 1] || d[i + 2] ? 1 : 0;
      return n;
    });
    let trail = 0;
    for (let look = 0; look < 400 && trail < 10; look++) {
      await pause(25);
      trail = await rowlit();
    }
    check('a prompt held for two seconds buys no burst of steps after it', trail >= 10 && trail < 150, trail);
    await paced.close();
  }
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, {recursive: true, force: true});
}
finish();

// The field editor on the page: opened by a click on the canvas, planets
// added by clicks and by taps (the push toggle for a repelling one), one
// dragged, undone and redone, its strength set by the slider and by a
// pinch, then the keyboard alone; the status line says the selection all along, the
// editor's controls have their names, and the flight of the run, with its
// fly, plays natively to the canvas's pixels.  A click on the canvas at the
// load prompt opens no editor and leaves the name being typed whole.
//
//   node editortest.mjs WEB_BUILD_DIR SWINGBY PICTURECHECK [--engine=firefox]

import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
  only,
  argumentpaths,
  canvaspixels,
  check,
  ended,
  finish,
  launch,
  newpage,
  serve,
  startedat,
  statusline,
  waitfor,
  waitstatus
} from './harness.mjs';

const [webdir, swingby, picturecheck] = argumentpaths();
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'swingbyeditor.'));
const {server, base} = await serve(webdir);
const browser = await launch();

// The page's point over a pixel of the program's screen: the first whole
// CSS pixel in it, since a browser may hand the page whole pixels only
// (the canvas is shown 640 CSS pixels wide or more here).
async function over(page, x, y) {
  const r = await page.$eval('#screen', (c) => {
    const b = c.getBoundingClientRect();
    return {left: b.left, top: b.top, width: b.width, height: b.height};
  });
  return [Math.ceil(r.left + (x * r.width) / 640 - 1e-9), Math.ceil(r.top + (y * r.height) / 480 - 1e-9)];
}

async function says(page, what, words) {
  const line = await waitstatus(page, words);
  check(what, line.includes(words), line);
}

try {
  const page = await newpage(browser, null, {width: 1280, height: 900, hasTouch: true});
  await startedat(page, base + '?planets=3&seed=7&speed=1000');
  check(
    'the page has an "edit the field" button',
    await page.$eval('#edit', (b) => b.textContent === 'edit the field' && !b.hidden)
  );
  check("the editor's controls stay hidden during a run", await page.$eval('#editor', (e) => e.hidden));

  let [x, y] = await over(page, 600, 400);
  await page.mouse.click(x, y);
  await says(
    page,
    'a click on the canvas opens the editor, the start point selected',
    'the start point of 3 planets'
  );
  check('its controls show', await page.$eval('#editor', (e) => !e.hidden));
  const names = await page.$$eval('#editor button, #editor input', (es) =>
    es.map((e) => e.getAttribute('aria-label') || (e.labels && e.labels[0] ? e.labels[0].textContent : ''))
  );
  check('each control of the editor has a name', names.length >= 7 && names.every((n) => n !== ''), names);

  [x, y] = await over(page, 400, 300);
  await page.mouse.click(x, y);
  await says(
    page,
    'a click on empty space adds an attracting planet',
    'planet 4 of 4, pulling, strength 5,000, at 400, 300'
  );
  [x, y] = await over(page, 200, 100);
  await page.mouse.click(x, y, {button: 'right'});
  await says(
    page,
    'a right click adds a repelling one',
    'planet 5 of 5, pushing, strength 5,000, at 200, 100'
  );
  [x, y] = await over(page, 400, 300);
  await page.mouse.move(x, y);
  await page.mouse.down();
  [x, y] = await over(page, 410, 315);
  await page.mouse.move(x, y);
  [x, y] = await over(page, 420, 330);
  await page.mouse.move(x, y);
  await page.mouse.up();
  await says(page, 'a drag moves it', 'planet 4 of 5, pulling, strength 5,000, at 420, 330');
  await page.click('#editor button[data-code="26"]');
  await says(page, '"undo" takes the drag back', 'planet 4 of 5, pulling, strength 5,000, at 400, 300');
  await page.click('#editor button[data-code="25"]');
  await says(page, '"redo" does it again', 'at 420, 330');
  await page.$eval('#strength', (s) => {
    s.value = '7000';
    s.dispatchEvent(new Event('input'));
  });
  await says(page, 'the slider sets the strength', 'planet 4 of 5, pulling, strength 7,000, at 420, 330');

  // The keyboard alone, on the canvas.
  await page.focus('#screen');
  const keyboard = [
    ['Tab', 'Tab selects the next planet', 'planet 5 of 5'],
    ['Shift+Tab', 'Shift+Tab the previous', 'planet 4 of 5'],
    ['ArrowUp', 'an arrow moves it a pixel', 'at 420, 329'],
    ['Shift+ArrowLeft', 'with Shift ten', 'at 410, 329'],
    ['=', '= makes it 100 stronger', 'strength 7,100'],
    ['f', 'F flips it', 'planet 4 of 5, pushing, strength 7,100'],
    ['Control+z', 'Ctrl+Z undoes', 'planet 4 of 5, pulling, strength 7,100']
  ];
  for (const [combo, what, words] of keyboard) {
    const keys = combo.split('+');
    for (const k of keys.slice(0, -1)) await page.keyboard.down(k);
    await page.keyboard.press(keys[keys.length - 1]);
    for (const k of keys.slice(0, -1).reverse()) await page.keyboard.up(k);
    await says(page, what, words);
  }

  // By touch: a tap adds a planet, with "push" a repelling one.
  await page.click('#push');
  [x, y] = await over(page, 100, 400);
  await page.touchscreen.tap(x, y);
  await says(
    page,
    'a tap with "push" on adds a repelling planet',
    'planet 6 of 6, pushing, strength 5,000, at 100, 400'
  );
  await page.click('#push');

  // A pinch on it, the fingers twice as far apart: twice the strength.
  // Two touches at once go through Chromium's DevTools protocol only.
  if (only('chromium', 'puppeteer touches one point at a time in Firefox')) {
    const session = await page.createCDPSession();
    const [fx, fy] = await over(page, 100, 400);
    const touch = (type, spread) =>
      session.send('Input.dispatchTouchEvent', {
        type,
        touchPoints:
          type === 'touchEnd'
            ? []
            : [
                {x: fx, y: fy, id: 1},
                {x: fx + spread, y: fy, id: 2}
              ]
      });
    await touch('touchStart', 40);
    await touch('touchMove', 60);
    await touch('touchMove', 80);
    await touch('touchEnd', 0);
    await says(page, 'a pinch scales the strength', 'planet 6 of 6, pushing, strength 10,000, at 100, 400');
  }

  // The same in both engines, with the two fingers' pointer events made in
  // the page: fingers half as far apart, half the strength.  No such
  // finger touches the screen, so the browser refuses to capture it; the
  // canvas's capture is made to let that pass, and does nothing else here.
  const before = Number(/strength ([0-9,]+)/.exec(await statusline(page))[1].replace(/,/g, ''));
  await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const b = canvas.getBoundingClientRect();
    const at = (x, y) => ({clientX: b.left + ((x + 0.5) * b.width) / 640, clientY: b.top + ((y + 0.5) * b.height) / 480});
    const finger = (type, id, x, y) =>
      canvas.dispatchEvent(
        new PointerEvent(type, {
          pointerId: id,
          pointerType: 'touch',
          isPrimary: id === 21,
          button: type === 'pointermove' ? -1 : 0,
          buttons: type === 'pointerup' ? 0 : 1,
          bubbles: true,
          cancelable: true,
          ...at(x, y)
        })
      );
    canvas.setPointerCapture = () => {};
    finger('pointerdown', 21, 100, 400);
    finger('pointerdown', 22, 140, 400);
    finger('pointermove', 22, 130, 400);
    finger('pointermove', 22, 120, 400);
    finger('pointerup', 22, 120, 400);
    finger('pointerup', 21, 100, 400);
    delete canvas.setPointerCapture;
  });
  await says(
    page,
    "a pinch of the page's own pointer events scales the strength",
    'planet 6 of 6, pushing, strength ' + (before / 2).toLocaleString('en') + ', at 100, 400'
  );

  // Fly, then q: the flight holds the fly, and plays natively to the
  // canvas's picture.
  await page.click('#editor button[data-code="13"]');
  check('"fly" leaves the editor', await waitfor(page, () => document.getElementById('editor').hidden));
  await page.focus('#screen');
  await page.keyboard.press('6');
  await new Promise((resolve) => setTimeout(resolve, 300));
  await page.keyboard.press('q');
  check('the run ends', (await ended(page, 10)) === '0');
  const text = await page.evaluate(async () => {
    const a = document.getElementById('flightfile');
    return a.hidden ? null : (await fetch(a.href)).text();
  });
  check(
    'its flight holds the fly',
    text !== null && text.startsWith('swingby-flight 2\n') && / fly\nfield 42 /.test(text),
    text
  );
  const marks = await page.$$eval('#timeline button', (bs) => bs.map((b) => b.textContent));
  check('the timeline shows the fly as a key', marks[0] === 'fly' && marks[1] === '6', JSON.stringify(marks));
  const flight = path.join(work, 'page.flight');
  fs.writeFileSync(flight, text || '');
  const shot = path.join(work, 'replay.png');
  spawnSync(swingby, [], {
    cwd: work,
    env: {...process.env, SWINGBY_VIDEO: 'headless', SWINGBY_REPLAY: flight, SWINGBY_SCREENSHOT: shot}
  });
  const rgba = path.join(work, 'canvas.rgba');
  fs.writeFileSync(rgba, await canvaspixels(page));
  const same = spawnSync(picturecheck, ['same', shot, rgba], {encoding: 'utf8'});
  check(
    'the native replay of the flight gives the canvas pixel for pixel',
    same.status === 0,
    (same.stdout + same.stderr).trim()
  );
  console.log('status line at the end: ' + (await statusline(page)));
  await page.close();

  // Clicks, a right click and a tap on the canvas while the load prompt
  // waits for a name: they open no editor, and the name typed goes on.
  const prompt = await newpage(browser, null, {width: 1280, height: 900, hasTouch: true});
  await startedat(prompt, base + '?planets=3&seed=7&speed=1000');
  await prompt.focus('#screen');
  await prompt.keyboard.press('L');
  await waitstatus(prompt, 'Load what file?');
  await prompt.keyboard.type('orb');
  [x, y] = await over(prompt, 300, 200);
  await prompt.mouse.click(x, y);
  await prompt.mouse.click(x + 20, y, {button: 'right'});
  await prompt.touchscreen.tap(x, y + 20);
  [x, y] = await over(prompt, 10, 10);
  await prompt.mouse.move(x, y);
  await prompt.mouse.down();
  [x, y] = await over(prompt, 200, 300);
  await prompt.mouse.move(x, y);
  await prompt.mouse.up();
  await prompt.keyboard.type('nosuch');
  check(
    'a click, a tap or a drag at the load prompt opens no editor',
    await prompt.$eval('#editor', (e) => e.hidden && !document.getElementById('edit').hidden)
  );
  check(
    'and the prompt stays',
    (await statusline(prompt)).startsWith('Load what file?'),
    await statusline(prompt)
  );
  await prompt.keyboard.press('Enter');
  await says(prompt, 'the name typed before and after them is the one loaded', 'cannot open orbnosuch:');
  [x, y] = await over(prompt, 300, 200);
  await prompt.mouse.click(x, y);
  await says(prompt, 'and after the prompt a click opens the editor', 'the start point of 3 planets');
  await prompt.close();
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, {recursive: true, force: true});
}
finish();

// The gallery, the file picker and the picture in a headless browser: a
// button for every field that comes with the program, L finding them by
// name, files picked rather than dropped (on a phone), and "save picture"
// giving the bytes of the native screenshot of the same run.
//
//   node gallerytest.mjs WEB_BUILD_DIR SWINGBY [--engine=firefox]
//
// Prints one line per check and "N passed, N failed" at the end.

import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {argumentpaths, check, ended, finish, launch, newpage, pause, serve, statusline, text, waitfor,
        waitstatus, startedat} from './harness.mjs';

const [webdir, swingby] = argumentpaths();
const fields = path.join(path.dirname(new URL(import.meta.url).pathname), '../../data/fields');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'swingbygallery.'));
const {server, base} = await serve(webdir);
const browser = await launch();

const running = (page, query) => startedat(page, base + query);
const planets = (page) => page.title().then((t) => (/(\d+) planets?/.exec(t) || [])[1]);

// The bytes of the page's next download: its link is caught, not followed.
async function download(page, act) {
  await page.evaluate(() => {
    window.caught = null;
    HTMLAnchorElement.prototype.click = function () { window.caught = {href: this.href, name: this.download}; };
  });
  await act();
  await waitfor(page, () => window.caught !== null, null);
  return page.evaluate(async () => window.caught && {
    name: window.caught.name,
    bytes: Array.from(new Uint8Array(await (await fetch(window.caught.href)).arrayBuffer())),
  });
}

try {
  // Every field of the gallery has a button that loads it.
  {
    const page = await newpage(browser);
    await running(page, '?planets=5&seed=3&speed=4000');
    const names = fs.readdirSync(fields).filter((n) => n.endsWith('.field')).map((n) => n.slice(0, -6)).sort();
    const buttons = await page.$$eval('#gallery button', (all) => all.map((b) => b.getAttribute('aria-label')));
    check('a gallery button for every field', names.every((n) => buttons.some((b) => b.startsWith('Load ' + n))) &&
          buttons.length === names.length, buttons);
    for (const name of names) {
      const count = fs.readFileSync(path.join(fields, name + '.field')).readInt16LE(4);
      await page.click('#gallery button[aria-label^="Load ' + name + '"]');
      check('the ' + name + ' button loads it, ' + count + ' planets',
            (await waitstatus(page, 'loaded ' + name)) === 'loaded ' + name + '.field' &&
            Number(await planets(page)) === count, (await statusline(page)) + ', ' + (await page.title()));
    }
    check('and the keyboard is back on the canvas', await page.evaluate(() => document.activeElement.id === 'screen'));
    await page.keyboard.press('L');
    await pause(100);
    await page.keyboard.type('figure8.field');
    await page.keyboard.press('Enter');
    check('L finds a gallery field by name', (await waitstatus(page, 'loaded figure8')) === 'loaded figure8.field');
    check('the gallery is not among the saved fields', !(await text(page, '#files')).includes('figure8'));
    await page.browserContext().close();
  }

  // "save picture" is the native screenshot of the same run, byte for byte.
  {
    const keys = '66 9\r3';
    const page = await newpage(browser);
    await page.goto(base + '?planets=6&seed=1234&stepsperkey=50000&keys=' + encodeURIComponent(keys));
    await ended(page, 60);
    const got = await download(page, () => page.click('#picture'));
    const shot = path.join(work, 'native.png');
    spawnSync(swingby, ['6'], {
      input: keys,
      cwd: work,
      env: {...process.env, SWINGBY_VIDEO: 'headless', SWINGBY_SEED: '1234', SWINGBY_STEPS_PER_KEY: '50000',
            SWINGBY_SCREENSHOT: shot},
    });
    check('save picture downloads a PNG named for the seed', got !== null && got.name === 'swingby-1234.png', got && got.name);
    check('the same bytes as the native screenshot of the run',
          got !== null && Buffer.from(got.bytes).equals(fs.readFileSync(shot)), got && got.bytes.length);
    check('the status line says so', (await statusline(page)) === 'saved the picture as swingby-1234.png',
          await statusline(page));
    await page.browserContext().close();
  }

  // On a phone: a file picked, the gallery and the picture by touch.
  {
    const page = await newpage(browser, null, {width: 390, height: 844, hasTouch: true, isMobile: true,
                                              deviceScaleFactor: 3});
    await running(page, '?planets=5&seed=4&speed=4000');
    const picked = [
      // [name, bytes, what the status line says]
      ['picked', Buffer.from(new Int16Array([300, 240, 1, 320, 240, 5000]).buffer), 'stored picked'],
      ['short', Buffer.from([1, 2, 3]), 'cannot store short: it is 3 bytes long'],
    ];
    for (const [name, bytes, said] of picked) {
      fs.writeFileSync(path.join(work, name), bytes);
      const input = await page.$('#pickfile');
      await input.uploadFile(path.join(work, name));
      check('a picked file: ' + said, (await waitstatus(page, said)).startsWith(said), await statusline(page));
    }
    check('the picked field is listed, the other not',
          await page.$$eval('#files a', (all) => all.some((a) => a.textContent === 'picked') &&
                            !all.some((a) => a.textContent === 'short')));
    await page.tap('#loadname');
    await page.evaluate(() => { document.getElementById('loadname').value = 'picked'; });
    await page.tap('#loadform button');
    check('and loads', (await waitstatus(page, 'loaded picked')) === 'loaded picked');
    await page.tap('#gallery button[aria-label^="Load orbit"]');
    check('a gallery button by touch', (await waitstatus(page, 'loaded orbit')) === 'loaded orbit.field');
    const got = await download(page, () => page.tap('#picture'));
    check('save picture by touch', got !== null && Buffer.from(got.bytes.slice(1, 4)).toString() === 'PNG');
    const wide = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
    check('390 pixels wide with the gallery and the picker: no sideways scrolling', wide <= 0, wide);
    await page.browserContext().close();
  }
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, {recursive: true, force: true});
}
finish();

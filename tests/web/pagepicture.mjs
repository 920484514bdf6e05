// The README's picture of the page, docs/page.png: a scripted run of seven
// planets (the seed and keys of the README's other pictures) at 1280 x 800
// in headless Chromium, the whole page once the run has ended.
//
//   node pagepicture.mjs WEB_BUILD_DIR PICTURE.png           takes it
//   node pagepicture.mjs WEB_BUILD_DIR PICTURE.png --check   says whether PICTURE.png is it
//
// (make pictures takes it into docs/, and the browser's name and version
// into docs/page.browser.)  Prints one line per check and
// "N passed, N failed" at the end.

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {argumentpaths, browsername, check, ended, finish, launch, newpage, serve} from './harness.mjs';

const [webdir, picture] = argumentpaths();
const checking = process.argv.includes('--check');
// The browser that took the picture, beside it: docs/page.browser.
const takenwith = picture.replace(/\.png$/, '') + '.browser';
const {server, base} = await serve(webdir);
const browser = await launch();
const taken = checking
  ? path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'pagepicture')), 'page.png')
  : picture;
try {
  const page = await newpage(browser, null, {width: 1280, height: 800});
  await page.goto(base + '?planets=7&seed=2026&stepsperkey=400000&keys=' + encodeURIComponent('66 9\r3'));
  check('the scripted run for the picture ends', (await ended(page, 60)) === '0');
  // Nothing blinks or moves once the run is over and no control has the focus.
  await page.evaluate(() => document.activeElement && document.activeElement.blur());
  await page.screenshot({path: taken, fullPage: true});
  // Another version of the browser may lay out text and controls otherwise,
  // so the picture is judged only by the browser that took it.
  const name = await browsername(browser);
  if (!checking) {
    fs.writeFileSync(takenwith, name + '\n');
  } else if (!fs.existsSync(takenwith) || fs.readFileSync(takenwith, 'utf8').trim() !== name) {
    console.log(
      'skipped: ' +
        path.basename(picture) +
        ' was not taken in ' +
        name +
        ', which may draw the page otherwise'
    );
  } else {
    const same = fs.existsSync(picture) && fs.readFileSync(picture).equals(fs.readFileSync(taken));
    check(
      path.basename(picture) + ' is the page as ' + name + ' draws it now',
      same,
      'it is stale: make pictures brings it up to date (then commit it); the page drawn now is ' + taken
    );
  }
} finally {
  await browser.close();
  server.close();
}
finish();

// What a screen reader and a keyboard alone get from the page, in a
// headless browser: the status line's words for the prompt, relaunches
// and escapes (at most one every few seconds), pause and speed; the
// canvas's description of the field; Alt+C from the canvas to the controls
// and back while the run goes on.
//
//   node accesstest.mjs WEB_BUILD_DIR [--engine=firefox]
//
// Prints one line per check and "N passed, N failed" at the end.

import {argumentpaths, check, finish, launch, newpage, pause, serve, statusline,
        waitstatus, startedat} from './harness.mjs';

const [webdir] = argumentpaths();
const {server, base} = await serve(webdir);
const browser = await launch();

const running = (page, query) => startedat(page, base + query);
const words = (...w) => Buffer.from(new Int16Array(w).buffer).toString('base64url');
// Every text the status line shows from now on, and when: in the page as
// it stands (loaded), or in a page about to load, from its start.
function watchstatus(loaded) {
  const watch = () => {
    window.said = [];
    new MutationObserver(() => window.said.push([document.getElementById('status').textContent, performance.now()]))
      .observe(document.getElementById('status'), {childList: true, characterData: true, subtree: true});
  };
  if (loaded) watch();
  else document.addEventListener('DOMContentLoaded', watch);
}
const listen = (page) => page.evaluate(watchstatus, true);
// The same words again are a word again, but not in the same moment.
const heardat = (page) => page.evaluate(() => window.said.filter(([t, at], i, all) =>
  t !== '' && (i === 0 || t !== all[i - 1][0] || at - all[i - 1][1] > 100)));
const heard = async (page) => (await heardat(page)).map(([t]) => t);
const stillrunning = (page) => page.evaluate(() => document.body.dataset.exitstatus === undefined);

try {
  {
    const page = await newpage(browser);
    await running(page, '?planets=-1&seed=21&speed=10000');
    await page.keyboard.press('L');
    check('the prompt is said', (await waitstatus(page, 'Load what file?')).startsWith('Load what file? Type a name'),
          await statusline(page));
    await page.keyboard.press('Enter');
    await pause(3200); // the prompt's words have their few seconds

    await listen(page);
    for (let i = 0; i < 4; i++) {
      await page.keyboard.press(' ');
      await pause(100);
    }
    check('a relaunch is said', (await heard(page))[0] === 'relaunched from a new point', await heard(page));
    check('and the next ones, within a few seconds, not one by one', (await heard(page)).length === 1,
          await heard(page));
    check('but told together a little later',
          (await waitstatus(page, 'started again')) === 'the probe has started again 3 times from a new point',
          await statusline(page));

    await page.click('#pause');
    check('pause is said', (await statusline(page)).startsWith('paused'), await statusline(page));
    await page.click('#pause');
    check('and going on', (await statusline(page)) === 'going on', await statusline(page));
    await page.select('#speed', '1000');
    check('a speed is said', (await statusline(page)) === 'speed: 1,000 steps a second', await statusline(page));

    // Alt+C leaves the canvas for the controls and comes back; the run
    // goes on.
    await page.focus('#screen');
    await page.keyboard.down('Alt');
    await page.keyboard.press('KeyC');
    await page.keyboard.up('Alt');
    const at = await page.evaluate(() => document.activeElement.id);
    check('Alt+C moves the keyboard to the controls', at === 'speed', at);
    check('and the run goes on', await stillrunning(page));
    await page.keyboard.press('Tab');
    const next = await page.evaluate(() => document.activeElement.id);
    check('from where Tab goes on through them', next === 'pause' && await stillrunning(page), next);
    await page.keyboard.down('Alt');
    await page.keyboard.press('KeyC');
    await page.keyboard.up('Alt');
    check('Alt+C again: back on the canvas', (await page.evaluate(() => document.activeElement.id)) === 'screen');
    check('the help says so', (await page.$eval('#help', (e) => e.textContent)).includes('Alt+C'));
    await page.browserContext().close();
  }

  // Relaunches pressed for ten seconds and escapes: a word at most every
  // three seconds.
  {
    const page = await newpage(browser);
    await running(page, '?planets=-1&seed=5&speed=10000');
    await listen(page);
    for (let i = 0; i < 50; i++) {
      await page.keyboard.press(' ');
      await pause(200);
    }
    const told = await heardat(page);
    const gaps = told.slice(1).map(([, t], i) => Math.round(t - told[i][1]));
    check('relaunches pressed for ten seconds: a word every three seconds or more',
          told.length >= 3 && told.length <= 5 && gaps.every((g) => g >= 2900), JSON.stringify(told));
    // A probe at rest beside a strong repeller flies off, again and again.
    await running(page, '?planets=5&speed=0&field=' + words(320, 240, 1, 322, 240, -32000));
    await listen(page);
    await pause(4000);
    const escapes = await heardat(page);
    const apart = escapes.slice(1).map(([, t], i) => Math.round(t - escapes[i][1]));
    check('escapes are said, no more often', escapes.some(([t]) => t.includes('too far')) &&
          apart.every((g) => g >= 2900), JSON.stringify(escapes));
    await page.browserContext().close();
  }

  // Relaunches between two of the page's turns reach it as one count, and
  // each is told: three keys' relaunches in a field with no planets (where
  // nothing escapes), all within the run's first turn, come to three.
  {
    const page = await newpage(browser);
    await page.evaluateOnNewDocument(watchstatus, false);
    await page.goto(base + '?planets=-1&seed=1&keys=%20%20%20&stepsperkey=1000');
    await pause(4500); // the end's words have their few seconds
    const told = await heard(page);
    const count = (t) => t === 'relaunched from a new point' ? 1 : Number((/started again (\d+) times/.exec(t) || [0, 0])[1]);
    check('relaunches in one turn are told as their count', told.reduce((sum, t) => sum + count(t), 0) === 3,
          JSON.stringify(told));
    await page.browserContext().close();
  }

  // The canvas's description, refreshed by its button, on a phone too.
  {
    const page = await newpage(browser, null, {width: 390, height: 844, hasTouch: true, isMobile: true,
                                              deviceScaleFactor: 3});
    const field = words(100, 130, 3, 100, 100, 500, 500, 400, -300, 300, 200, 700);
    await running(page, '?planets=5&speed=1&field=' + field);
    const described = await page.$eval('#screen', (c) => document.getElementById(c.getAttribute('aria-describedby')).id);
    check('the canvas is described by the field description', described === 'fielddescription');
    const atstart = await page.$eval('#fielddescription', (e) => e.textContent);
    check('which describes the field from the start', atstart.startsWith('3 planets: 2 pull and 1 pushes.'), atstart);
    await page.tap('#describe');
    const said = await statusline(page);
    check('the button puts the field in words', said.startsWith('3 planets: 2 pull and 1 pushes. The probe is at ('),
          said);
    check('and the canvas\'s description is the same',
          (await page.$eval('#fielddescription', (e) => e.textContent)) === said);
    check('the probe is where the field starts it', /The probe is at \(10\d, 1[23]\d\)/.test(said), said);
    await page.browserContext().close();
  }
} finally {
  await browser.close();
  server.close();
}
finish();

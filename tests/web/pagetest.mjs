// The page around the program in a headless browser: saves across tabs, the
// browser's own keys, the touch pad on a phone, shared fields, the status
// line, and the page's word where it cannot run.
//
//   node pagetest.mjs WEB_BUILD_DIR [--engine=firefox]
//
// (The README's picture of the page is pagepicture.mjs's.)
// Prints one line per check and "N passed, N failed" at the end.

import path from 'node:path';
import zlib from 'node:zlib';
import {argumentpaths, canvaspixels, check, drop, ended, finish, launch, lit, newpage, pause, serve, statusline,
        text, waitfor, waitstatus, started, startedat} from './harness.mjs';

const [webdir] = argumentpaths();
const {server, base} = await serve(webdir);
const browser = await launch();

const running = (page, query) => startedat(page, base + query);
const listed = (page) => page.$$eval('#files a', (links) => links.map((a) => a.textContent));
const exitstatus = (page) => page.evaluate(() => document.body.dataset.exitstatus);

try {
  // Two tabs saving: every file either wrote is kept, promptly.
  {
    const context = await browser.createBrowserContext();
    const one = await newpage(browser, context);
    const two = await newpage(browser, context);
    await running(one, '?planets=3&seed=1&speed=4000');
    await running(two, '?planets=4&seed=2&speed=4000');
    // Keys go to the tab in front, as a person's would; the other is hidden
    // (and paused) meanwhile.
    await one.bringToFront();
    await one.keyboard.press('S');
    await one.keyboard.press('S');
    check('the status line says "saved orbsnapB"', (await waitstatus(one, 'saved orbsnapB')).includes('saved orbsnapB'));
    await two.bringToFront();
    await two.keyboard.press('S');
    await pause(500);
    check('a save in another tab keeps both files of the same name',
          (await statusline(two)).includes('kept as orbsnapA-2'), await statusline(two));
    await pause(500);
    check('the first tab lists the second one\'s save within half a second',
          (await listed(one)).includes('orbsnapA-2'), await listed(one));
    await pause(3000);
    const three = await newpage(browser, context);
    await running(three, '?planets=5&seed=3');
    const all = await listed(three);
    check('a new tab lists every file both tabs saved',
          ['orbsnapA', 'orbsnapB', 'orbsnapA-2'].every((n) => all.includes(n)), all);

    // Deleting is on purpose only, and can be undone.
    await three.click('button[aria-label="Delete orbsnapB"]');
    check('a file is deleted with one click', !(await listed(three)).includes('orbsnapB'));
    check('and the status line offers to undo it', (await statusline(three)).includes('deleted orbsnapB'));
    // Other words meanwhile (a relaunch's) leave the offer standing.
    await three.focus('#screen');
    await three.keyboard.press(' ');
    await pause(3500);
    check('the offer stays while other words come', await three.$eval('#offer', (b) => !b.hidden && b.textContent === 'undo'));
    await three.click('#offer');
    await pause(300);
    check('undo brings it back', (await listed(three)).includes('orbsnapB'));
    check('and the keyboard is on it', await three.evaluate(() => document.activeElement.download === 'orbsnapB'));
    check('the offer is gone once used', await three.$eval('#offer', (b) => b.hidden));
    await three.click('button[aria-label="Delete orbsnapB"]');
    await three.focus('#screen');
    await three.keyboard.press('S');
    await waitstatus(three, 'saved');
    check('the next file action ends the offer', await three.$eval('#offer', (b) => b.hidden));

    // A shared field: a link to a file, opened, loads those bytes.
    const bytes = Buffer.from(new Int16Array([300, 200, 1, 100, 50, -1329]).buffer);
    const link = base + '?field=' + bytes.toString('base64url') + '&name=myfield&planets=-1';
    await running(three, link.slice(base.length));
    check('a shared field is stored under its own name', (await listed(three)).includes('myfield'));
    check('and the run starts with it loaded', (await statusline(three)).includes('loaded myfield') ||
          (await three.evaluate(() => document.title)).includes('1 planet'), await statusline(three));
    const stored = await three.evaluate(() => Array.from(window.swingby.FS.readFile('/fields/myfield')));
    check('byte for byte', Buffer.from(stored).equals(bytes), stored);
    await running(three, '?field=AAE&planets=5');
    check('a malformed shared field gets the reason line',
          (await waitstatus(three, 'cannot load')).includes('cannot load shared: it is 2 bytes long'),
          await statusline(three));
    await context.close();
  }

  // The page keeps what the program tells it it wrote and read, whatever
  // words the status line has for it.
  {
    const context = await browser.createBrowserContext();
    const page = await newpage(browser, context);
    const bytes = Buffer.from(new Int16Array([300, 200, 1, 100, 50, -1329]).buffer);
    await running(page, '?field=' + bytes.toString('base64url') + '&name=my.shared.field&planets=-1');
    check('a linked field\'s name with ".shared" in it is stored as it is',
          (await listed(page)).includes('my.shared.field'), await listed(page));
    check('and reported as it is', (await waitstatus(page, 'loaded')) === 'loaded my.shared.field',
          await statusline(page));
    check('and marked as the field loaded',
          (await page.$eval('#files li[aria-current="true"] a', (a) => a.textContent)) === 'my.shared.field');
    await page.keyboard.press('L');
    check('the status line says the prompt is open',
          (await waitstatus(page, 'Load what file?')) === 'Load what file? Type a name and press Enter',
          await statusline(page));
    await page.keyboard.press('Enter');
    check('and, closed with no name, says no more',
          await waitfor(page, () => document.getElementById('status').textContent === ''), await statusline(page));
    await page.keyboard.press('L');
    await page.keyboard.type('no.shared.such');
    await page.keyboard.press('Enter');
    check('a typed name with ".shared" in it is reported as typed',
          (await waitstatus(page, 'cannot')).startsWith('cannot open no.shared.such:'), await statusline(page));
    await page.keyboard.press('S');
    await waitstatus(page, 'saved orbsnapA');
    const first = await page.evaluate(() => Array.from(window.swingby.FS.readFile('/fields/orbsnapA')));
    await page.keyboard.press('q');
    await ended(page, 5);
    await page.click('#newfield');
    await started(page);
    await page.keyboard.press('S');
    check('a save that keeps the earlier file says so in other words',
          (await waitstatus(page, 'kept as')).includes('(the earlier one kept as orbsnapA.~1~)'),
          await statusline(page));
    await pause(500);
    const again = await newpage(browser, context);
    await running(again, '?planets=3');
    const kept = await again.evaluate(() => [window.swingby.FS.readFile('/fields/orbsnapA.~1~'),
                                            window.swingby.FS.readFile('/fields/orbsnapA')].map((b) => Array.from(b)));
    check('and the storage holds both: the earlier file as its backup, the new one under its name',
          Buffer.from(kept[0]).equals(Buffer.from(first)) && !Buffer.from(kept[1]).equals(Buffer.from(first)),
          kept.map((b) => b.length));
    await context.close();
  }

  // Saves kept by the page's earlier versions (Emscripten's IDBFS) are
  // taken over.
  {
    const context = await browser.createBrowserContext();
    const page = await newpage(browser, context);
    await page.goto(base + '?keys=&stepsperkey=0');
    await ended(page, 10);
    await page.evaluate(() => new Promise((resolve, reject) => {
      const r = indexedDB.open('/fields', 21);
      r.onupgradeneeded = () => r.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp');
      r.onsuccess = () => {
        const t = r.result.transaction('FILE_DATA', 'readwrite');
        t.objectStore('FILE_DATA').put({timestamp: new Date(), mode: 33206,
                                        contents: new Uint8Array([1, 0, 2, 0, 0, 0])}, '/fields/oldsave');
        t.oncomplete = () => { r.result.close(); resolve(); };
        t.onerror = () => reject(t.error);
      };
      r.onerror = () => reject(r.error);
    }));
    await running(page, '?planets=5');
    check('a save the page kept before is still listed', (await listed(page)).includes('oldsave'), await listed(page));
    await context.close();
  }

  // Bad values in the address are said on the status line, never
  // swallowed: [address, words the status line holds].
  {
    const context = await browser.createBrowserContext();
    const page = await newpage(browser, context);
    const garbage = Buffer.from(zlib.deflateRawSync(Buffer.from('swingby-flight 9\nplanets 3\n'))).toString('base64url');
    const cases = [
      ['?planets=5&seed=abc', 'the address\'s seed "abc" is not a whole number; using '],
      ['?planets=5&seed=1&speed=-5', 'the address\'s speed "-5" is not a whole number of steps a second; using 10,000'],
      ['?planets=5&seed=1&speed=fast', 'the address\'s speed "fast" is not a whole number of steps a second'],
      ['?planets=5&seed=1&stepsperkey=lots', 'SWINGBY_STEPS_PER_KEY=lots is not a whole number'],
      ['?planets=5&seed=1&flight=' + garbage, 'cannot replay']
    ];
    for (const [query, words] of cases) {
      await running(page, query);
      const said = await statusline(page);
      check(query.slice(0, 50) + ': the status line says ' + JSON.stringify(words), said.includes(words), said);
    }
    // The seed used instead is the run's everywhere: the address, the
    // title, and run again.
    await running(page, '?planets=5&seed=abc');
    const used = /using (\d+)/.exec(await statusline(page));
    const seedof = async () => [new URL(page.url()).searchParams.get('seed'), /seed (\d+)/.exec(await page.title())?.[1]];
    check('the seed used stands in the address and the title',
          used !== null && JSON.stringify(await seedof()) === JSON.stringify([used[1], used[1]]),
          JSON.stringify([used, await seedof()]));
    await page.keyboard.press('q');
    await ended(page, 5);
    await page.click('#again');
    await started(page);
    check('and run again runs it again', used !== null &&
          JSON.stringify(await seedof()) === JSON.stringify([used[1], used[1]]), JSON.stringify(await seedof()));
    await context.close();
  }

  // The browser's keys stay the browser's; others end the program.
  {
    const context = await browser.createBrowserContext();
    const page = await newpage(browser, context);
    await running(page, '?planets=5&seed=9&speed=4000');
    for (const key of ['F5', 'F11', 'F12']) await page.keyboard.press(key);
    await page.evaluate(() => {
      for (const [key, mods] of [['r', {ctrlKey: true}], ['t', {ctrlKey: true}], ['x', {altKey: true}],
                                 ['q', {metaKey: true}]])
        document.dispatchEvent(new KeyboardEvent('keydown', {key, bubbles: true, cancelable: true, ...mods}));
    });
    check('Ctrl, Alt and Meta keys, F5, F11 and F12 do not end the program',
          (await ended(page, 1)) === 'still running');
    await page.keyboard.press('Escape');
    check('Escape ends it', (await ended(page, 5)) === '0');
    check('the status line says so, in words', (await statusline(page)) === 'The run has ended.',
          await statusline(page));
    await context.close();
  }

  // A phone: the pad steers, saves, loads a picked name and ends.
  {
    const context = await browser.createBrowserContext();
    const page = await newpage(browser, context, {width: 390, height: 844, hasTouch: true, isMobile: true,
                                                  deviceScaleFactor: 3});
    await running(page, '?planets=-1&seed=5&speed=4000');
    const wide = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
    check('390 pixels wide: no sideways scrolling', wide <= 0, wide);
    const box = await page.$eval('#screen', (c) => c.getBoundingClientRect().width);
    check('the canvas fits the width', box <= 390 && box > 300, box);
    const before = lit(await canvaspixels(page));
    await page.tap('button[aria-label="6: right"]');
    await pause(400);
    const after = lit(await canvaspixels(page));
    check('the pad\'s 6 steers the probe right', before.length === 1 && after.length > 20,
          before.length + ' then ' + after.length);
    await page.tap('button[aria-label="S: save the field"]');
    check('the pad saves', (await waitstatus(page, 'saved orbsnapA')).includes('saved orbsnapA'));
    await pause(300);
    await page.tap('#loadname');
    await page.keyboard.type('orbsnapA');
    await page.tap('#loadform button');
    check('the load field loads the picked name', (await waitstatus(page, 'loaded orbsnapA')).includes('loaded orbsnapA'),
          await statusline(page));
    await page.$eval('#loadname', (e) => { e.value = 'nosuch'; });
    await page.tap('#loadform button');
    check('and says why it cannot', (await waitstatus(page, 'cannot')).includes('cannot open nosuch'),
          await statusline(page));
    await page.tap('button[aria-label="End the program"]');
    check('the end button ends it', (await ended(page, 5)) === '0');
    await context.close();
  }

  // The pace: the speed control and the pause act while the program runs,
  // as the stats line at the end tells.
  {
    const context = await browser.createBrowserContext();
    const page = await newpage(browser, context);
    let stats = '';
    page.on('console', (message) => { if (message.text().startsWith('steps=')) stats = message.text(); });
    const steps = () => Number((/steps=(\d+)/.exec(stats) || [])[1]);
    await running(page, '?planets=5&seed=5&speed=1000&stats=1');
    check('the address\'s speed is the control\'s setting', (await page.$eval('#speed', (e) => e.value)) === '1000');
    await pause(1000);
    await page.keyboard.press('q');
    await ended(page, 5);
    check('at 1,000 steps a second, about a thousand steps in a second', steps() > 500 && steps() < 1600, stats);

    await page.click('#again');
    await started(page);
    await pause(500);
    await page.click('#pause');
    await page.keyboard.press('6');
    await pause(1000);
    check('paused, a key waits', (await exitstatus(page)) === undefined);
    await page.click('#pause');
    await pause(500);
    await page.keyboard.press('q');
    await ended(page, 5);
    check('paused, the program takes no step', steps() > 500 && steps() < 1600, stats);

    await page.click('#again');
    await started(page);
    await pause(300);
    await page.select('#speed', '0');
    await pause(500);
    await page.keyboard.press('q');
    await ended(page, 5);
    check('the speed control changes the pace while it runs', steps() > 100000, stats);
    await page.select('#speed', '1000');

    // After the end: run again, or a new field, without a reload.
    check('the end offers to run again', await page.$eval('#again', (e) => !e.hidden));
    await page.click('#again');
    await started(page);
    const first = await page.title();
    await page.keyboard.press('q');
    await ended(page, 5);
    await page.click('#again');
    await started(page);
    check('run again starts a second run with the same settings',
          (await exitstatus(page)) === undefined && (await page.title()) === first,
          await page.title());
    await page.keyboard.press('q');
    await ended(page, 5);
    await page.keyboard.press('Enter');
    await started(page);
    check('so does Enter after the end', (await exitstatus(page)) === undefined);
    await page.keyboard.press('q');
    await ended(page, 5);
    await page.click('#newfield');
    await started(page);
    check('a new field has a seed of its own', (await page.title()) !== first, await page.title());
    await context.close();
  }

  // A visitor's first look: a pace one can watch, the word on what a key
  // does, and at the end, words and the way to another run side by side.
  {
    const context = await browser.createBrowserContext();
    const page = await newpage(browser, context);
    await running(page, '?planets=5&seed=6');
    check('the page starts at 10,000 steps a second', (await page.$eval('#speed', (e) => e.value)) === '10000');
    check('the key line says what any other key does',
          (await text(page, '#keyhint')).includes('any other key ends the run'), await text(page, '#keyhint'));
    await page.keyboard.press('Tab');
    check('the end is said in words', (await waitstatus(page, 'ended')) === 'The run has ended.',
          await statusline(page));
    check('with run again and new field beside them', await page.evaluate(() =>
      ['again', 'newfield'].every((id) => {
        const b = document.getElementById(id);
        return !b.hidden && b.parentElement.id === 'statusrow' && b.getBoundingClientRect().width > 0;
      })));
    await context.close();
  }

  // Every control has a name; the status line speaks.
  {
    const context = await browser.createBrowserContext();
    const page = await newpage(browser, context);
    await running(page, '?planets=5');
    const unnamed = await page.$$eval('button, input', (all) => all.filter((e) => {
      const label = e.getAttribute('aria-label') || e.textContent.trim() ||
        (e.id && document.querySelector('label[for="' + e.id + '"]'));
      return !label;
    }).length);
    check('every button and field has an accessible name', unnamed === 0, unnamed);
    check('the status line is aria-live', (await page.$eval('#status', (e) => e.getAttribute('aria-live'))) === 'polite');
    check('there is a heading', (await text(page, 'h1')) === 'swingby');

    // A dropped file that is no field is refused, not stored.
    await drop(page, 'junk', [1, 2, 3]);
    check('a dropped file that is no field is refused with the reason',
          (await waitstatus(page, 'cannot store')).includes('cannot store junk: it is 3 bytes long'));
    check('and not stored', !(await listed(page)).includes('junk'));
    await context.close();
  }

  // Opened from a file, the page says what to do.
  {
    const context = await browser.createBrowserContext();
    const page = await newpage(browser, context);
    await page.goto('file://' + path.join(webdir, 'swingby.html'));
    check('from file:// the page says to serve it', (await statusline(page)).includes('make serve'));
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}
finish();

// Whose each key is, through the page's one key router: a table of keys
// pressed on the canvas and on the controls, with what the program heard
// and where the keyboard went; then Tab and Shift+Tab through every
// control during a run, which goes on (in Chromium against the
// accessibility tree too); and the keys after the end.
//
//   node keystest.mjs WEB_BUILD_DIR [--engine=firefox]
//
// Prints one line per check and "N passed, N failed" at the end.

import {argumentpaths, check, ended, finish, launch, newpage, only, pause, serve, started, startedat,
        waitfor, waitstatus} from './harness.mjs';

const [webdir] = argumentpaths();
const {server, base} = await serve(webdir);
const browser = await launch();

const focused = (page) => page.evaluate(() => {
  const e = document.activeElement;
  return e === null ? '' : e.id || e.getAttribute('aria-label') || e.textContent;
});
const stillrunning = (page) => page.evaluate(() => document.body.dataset.exitstatus === undefined);

// [where the keyboard is, the key (with + for modifiers), the codes the
// program hears, where the keyboard is then (null: anywhere)]
const table = [
  ['#screen', '6', [54], '#screen'],
  ['#screen', 'Tab', [9], '#screen'],
  ['#screen', 'Shift+Tab', [9], '#screen'],
  ['#screen', 'ArrowUp', [0, 72], '#screen'],
  ['#screen', 'F6', [0, 64], '#screen'],
  ['#screen', 'Alt+KeyC', [], '#speed'],
  ['#pause', 'Tab', [], '#picture'],
  ['#pause', 'Shift+Tab', [], '#speed'],
  ['#pause', 'F6', [], null],
  ['#pause', '6', [54], '#pause'],
  ['#pause', 'Alt+KeyC', [], '#screen'],
  ['#describe', 'Enter', [], '#describe'],
  ['#describe', ' ', [], '#describe'],
  ['#speed', 'Tab', [], '#pause'],
  ['#speed', 'q', [], '#speed'],
  ['#speed', 'Alt+KeyC', [], '#screen'],
  ['#loadname', 'q', [], '#loadname'],
  ['#loadname', 'Tab', [], '#loadform button'],
  ['#loadname', 'Alt+KeyC', [], '#screen'],
  ['#gallery button', 'Tab', [], null],
  ['#gallery button', 'Shift+Tab', [], null],
  ['#files a', 'Enter', [], '#files a'],
  ['#files a', 'Tab', [], '#files button'],
  ['#flightfiles button', 'Tab', [], null],
  ['#flightfiles button', 'F6', [], null],
];

async function press(page, combo) {
  const keys = combo === '+' ? ['+'] : combo.split('+');
  for (const k of keys.slice(0, -1)) await page.keyboard.down(k);
  await page.keyboard.press(keys[keys.length - 1]);
  for (const k of keys.slice(0, -1).reverse()) await page.keyboard.up(k);
}

try {
  const page = await newpage(browser);
  // A first run ended keeps a flight; the second run saves a field, so
  // both lists hold something to reach.
  await startedat(page, base + '?planets=5&seed=3&speed=1000');
  await page.keyboard.press('q');
  check('q on the canvas ends the run', (await ended(page, 5)) === '0');
  await waitfor(page, () => document.querySelector('#flightfiles button') !== null);
  await page.focus('#screen');
  await page.keyboard.press('Enter');
  await started(page);
  check('Enter on the canvas after the end runs again', await stillrunning(page));
  await page.keyboard.press('S');
  await waitstatus(page, 'saved orbsnapA');
  await waitfor(page, () => document.querySelector('#files a') !== null);

  // The program's keys stop at a listener in their place.
  await page.evaluate(() => {
    window.heard = [];
    window.swingbykey = window.swingby._webkey;
    window.swingby._webkey = (code) => window.heard.push(code);
  });
  for (const [on, key, codes, after] of table) {
    await page.evaluate(() => { window.heard = []; });
    await page.focus(on);
    await press(page, key);
    await pause(50);
    const heard = await page.evaluate(() => window.heard);
    const now = await page.evaluate((s) => s === null || document.activeElement === document.querySelector(s), after);
    check((key === ' ' ? 'space' : key) + ' on ' + on + ': the program hears ' + JSON.stringify(codes) +
          (after === null ? '' : ', the keyboard ends on ' + after),
          JSON.stringify(heard) === JSON.stringify(codes) && now, JSON.stringify(heard) + ' ' + await focused(page));
  }
  await page.evaluate(() => { window.swingby._webkey = window.swingbykey; });
  await page.$eval('#loadname', (e) => { e.value = ''; });
  check('the run went on through the table', await stillrunning(page));

  // Every control, by Tab from the first and by Shift+Tab from the last,
  // while the real program runs.
  const reachable = await page.evaluate(() => [...document.querySelectorAll(
    'button, a[href], input, select, [tabindex]')].filter((e) => e.id !== 'screen' && e.getClientRects().length > 0 &&
    !e.disabled && e.tabIndex >= 0).map((e) => e.id || e.getAttribute('aria-label') || e.textContent));
  const names = [];
  await page.focus('#speed');
  for (let i = 0; i < reachable.length + 5 && (await focused(page)) !== 'screen'; i++) {
    names.push(await focused(page));
    await page.keyboard.press('Tab');
  }
  const missed = reachable.filter((n) => !names.includes(n));
  check('Tab from the first control reaches every control (' + reachable.length + ')', missed.length === 0,
        'missed ' + JSON.stringify(missed));
  check('and the run goes on', await stillrunning(page));
  const back = [];
  await page.evaluate((n) => [...document.querySelectorAll('button, a[href], input, select')].find(
    (e) => (e.id || e.getAttribute('aria-label') || e.textContent) === n).focus(), reachable[reachable.length - 1]);
  for (let i = 0; i < reachable.length + 5 && (await focused(page)) !== 'speed'; i++) {
    back.push(await focused(page));
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
  }
  check('Shift+Tab from the last goes back through every one', reachable.every((n) => n === 'speed' || back.includes(n)),
        'missed ' + JSON.stringify(reachable.filter((n) => n !== 'speed' && !back.includes(n))));
  check('and the run still goes on', await stillrunning(page));

  if (only('chromium', 'the accessibility tree comes over the DevTools protocol')) {
    // What a screen reader lists as focusable is what Tab reached.
    const tabbed = [];
    await page.focus('#speed');
    for (let i = 0; i < reachable.length + 5 && (await focused(page)) !== 'screen'; i++) {
      const node = await page.accessibility.snapshot({root: await page.evaluateHandle(() => document.activeElement),
                                                      interestingOnly: false});
      tabbed.push(node.role + ' ' + node.name);
      await page.keyboard.press('Tab');
    }
    const tree = [];
    const controls = ['button', 'link', 'combobox', 'textbox', 'slider', 'spinbutton', 'checkbox', 'radio'];
    const walk = (node) => {
      if (controls.includes(node.role)) tree.push(node.role + ' ' + node.name);
      for (const child of node.children || []) walk(child);
    };
    walk(await page.accessibility.snapshot());
    const unreached = tree.filter((n) => !tabbed.includes(n));
    check('every focusable control of the accessibility tree (' + tree.length + ') is reached by Tab',
          unreached.length === 0 && tree.length >= reachable.length, JSON.stringify(unreached));
    check('and the run goes on', await stillrunning(page));
  }

  await page.browserContext().close();

  // After the end, in a page of its own (a Tab past the last control may
  // have taken the browser's focus from the page, and with it full screen):
  // Alt+C still moves the keyboard and Alt+Enter switches full screen;
  // Enter on a button is the button's, not a run again.
  const over = await newpage(browser);
  await startedat(over, base + '?planets=5&seed=3&speed=1000');
  // Firefox grants full screen only to a document that has the focus, and
  // the walk above may have left the browser's own focus outside the page,
  // where a person's keys could not come from.
  await over.bringToFront();
  await over.evaluate(() => window.focus());
  check('the page has the focus', await waitfor(over, () => document.hasFocus(), null, 2));
  // (Not by Escape, after which Firefox refuses full screen for a while.)
  await over.keyboard.press('0');
  check('0 on the canvas ends the run', (await ended(over, 5)) === '0');
  await press(over, 'Alt+KeyC');
  check('after the end Alt+C moves the keyboard to the controls', (await focused(over)) === 'speed',
        await focused(over));
  await press(over, 'Alt+Enter');
  const full = await waitfor(over, () => document.fullscreenElement !== null, null, 2);
  check('and Alt+Enter switches full screen', full);
  if (full) {
    await press(over, 'Alt+Enter');
    check('and back', await waitfor(over, () => document.fullscreenElement === null, null, 2));
  }
  await over.focus('#describe');
  await over.keyboard.press('Enter');
  check('Enter on a button after the end is the button\'s', (await ended(over, 0.5)) === '0');
  await over.browserContext().close();
} finally {
  await browser.close();
  server.close();
}
finish();

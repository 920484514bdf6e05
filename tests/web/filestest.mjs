// The page's field files in a headless browser: links and drops never
// replace a user's file, a save that another tab's took the name of agrees
// everywhere, earlier runs' files are kept as backups, a run again is the
// same run, names are taken as typed or refused with the reason, the page
// runs where the browser keeps nothing, and the small things (an empty
// load, keys while paused, blob links, focus after a delete).
//
//   node filestest.mjs WEB_BUILD_DIR [--engine=firefox]
//
// Prints one line per check and "N passed, N failed" at the end.

import {argumentpaths, canvaspixels, check, drop, ended, finish, launch, lit, newpage as opened, pause, serve,
        statusline, waitfor, waitstatus, startedat} from './harness.mjs';

const [webdir] = argumentpaths();
const {server, base} = await serve(webdir);
const browser = await launch();

const newpage = (context, viewport) => opened(browser, context, viewport);
const running = (page, query) => startedat(page, base + query);
const listed = (page) => page.evaluate(() => [...document.querySelectorAll('#files a')].map((a) => a.textContent));
// A file of the run's folder, or null.
const filebytes = (page, name) => page.evaluate((n) => {
  try {
    return Array.from(window.swingby.FS.readFile('/fields/' + n));
  } catch (e) {
    return null;
  }
}, name);
// What a list entry's download link holds.
const linkbytes = (page, name) => page.evaluate(async (n) => {
  const a = [...document.querySelectorAll('#files a')].find((e) => e.textContent === n);
  return a ? Array.from(new Uint8Array(await (await fetch(a.href)).arrayBuffer())) : null;
}, name);
const words = (...w) => Buffer.from(new Int16Array(w).buffer);
const fieldlink = (bytes, name) => '?planets=5&field=' + bytes.toString('base64url') +
  (name === undefined ? '' : '&name=' + encodeURIComponent(name));
const same = (a, b) => a !== null && b !== null && Buffer.from(a).equals(Buffer.from(b));
async function load(page, name) {
  await page.keyboard.press('L');
  await pause(100);
  await page.keyboard.type(name);
  await page.keyboard.press('Enter');
}

try {
  // Links and drops never replace a stored file of other bytes.
  {
    const page = await newpage();
    await running(page, '?planets=3&seed=11&speed=4000');
    await page.keyboard.press('S');
    await waitstatus(page, 'saved orbsnapA');
    await pause(300);
    const saved = await filebytes(page, 'orbsnapA');
    const other = words(300, 200, 1, 100, 50, -1329);
    await running(page, fieldlink(other, 'orbsnapA'));
    check('a link named as a stored file of other bytes is stored under the next free name',
          (await waitstatus(page, 'kept as orbsnapA-2')).includes('the link\'s orbsnapA is kept as orbsnapA-2'),
          await statusline(page));
    check('and that is the field the run starts with', (await page.title()).includes('1 planet'), await page.title());
    check('the stored file keeps its bytes', same(await filebytes(page, 'orbsnapA'), saved));
    check('the link\'s bytes are under the new name', same(await filebytes(page, 'orbsnapA-2'), other));
    await running(page, fieldlink(other, 'orbsnapA'));
    check('the same link again finds its bytes and makes no third name',
          !(await listed(page)).includes('orbsnapA-3') && (await page.title()).includes('1 planet'),
          await listed(page));

    const dropped = words(10, 20, 1, 320, 240, 900);
    const cases = [
      // [name, bytes, what the status says]
      ['orbsnapA', dropped, 'stored orbsnapA as orbsnapA-3, since orbsnapA holds another field'],
      ['orbsnapA', Buffer.from(saved), 'stored orbsnapA'],
      ['orbsnapA', other, 'stored orbsnapA as orbsnapA-2, since orbsnapA holds another field'],
      ['fresh', dropped, 'stored fresh'],
    ];
    for (const [name, bytes, said] of cases) {
      await page.evaluate(() => { document.getElementById('status').textContent = ''; });
      await drop(page, name, bytes);
      check('dropped: ' + said, (await waitstatus(page, said)) === said, await statusline(page));
    }
    check('no drop replaced a file', same(await filebytes(page, 'orbsnapA'), saved) &&
          same(await filebytes(page, 'orbsnapA-2'), other) && same(await filebytes(page, 'orbsnapA-3'), dropped));
    await page.reload();
    await waitfor(page, () => document.getElementById('status').textContent === 'running');
    await pause(300);
    check('and the storage holds the same', same(await filebytes(page, 'orbsnapA'), saved) &&
          same(await filebytes(page, 'orbsnapA-3'), dropped), await listed(page));
    await page.browserContext().close();
  }

  // Names as a link or a drop gives them: outside ASCII as they are; a
  // NUL, a "/" or a leading dot refused with the reason.
  {
    const page = await newpage();
    const field = words(300, 200, 1, 100, 50, -1329);
    const names = [
      // [name, the name it is stored under, the reason it is refused]
      ['café', 'café', null],
      ['файл.field', 'файл.field', null],
      ['.hidden', 'shared', 'a name may not begin with "."'],
      ['a\0b', 'shared', 'a name may not hold a NUL character'],
      ['a/b', 'shared', 'a name may not hold "/"'],
    ];
    for (const [name, stored, why] of names) {
      await running(page, fieldlink(field, name));
      const said = await waitstatus(page, 'loaded');
      check('a link named ' + JSON.stringify(name) + ' loads at the start as ' + stored,
            said.startsWith('loaded ' + stored) && (await page.title()).includes('1 planet'), said);
      check('  stored as ' + stored, (await listed(page)).includes(stored) && same(await filebytes(page, stored), field),
            await listed(page));
      if (why !== null) check('  with the reason', said.includes(why), said);
    }
    const typed = [
      // [name in the load box, what the status line says]
      ['café', 'loaded café'],
      ['файл.field', 'cannot load файл.field: ф cannot be typed at the prompt'],
    ];
    for (const [name, said] of typed) {
      await page.evaluate((n) => { document.getElementById('loadname').value = n; }, name);
      await page.click('#loadform button');
      check('the load box: ' + said, (await waitstatus(page, said)).startsWith(said), await statusline(page));
    }
    for (const [name, why] of [['.x', 'a name may not begin with "."'], ['a\0b', 'a name may not hold a NUL']]) {
      await drop(page, name, field);
      check('a dropped ' + JSON.stringify(name) + ' is refused', (await waitstatus(page, why)).includes(why),
            await statusline(page));
    }
    await page.browserContext().close();
  }

  // A save that another running tab's took the name of: this tab's file,
  // its list entry, its link and L agree.
  {
    const context = await browser.createBrowserContext();
    const one = await newpage(context);
    const two = await newpage(context);
    await running(one, '?planets=3&seed=1&speed=4000');
    await running(two, '?planets=4&seed=2&speed=4000');
    // Keys go to the tab in front, as a person's would.
    await one.bringToFront();
    await one.keyboard.press('S');
    await waitstatus(one, 'saved orbsnapA');
    await pause(500);
    await two.bringToFront();
    await two.keyboard.press('S');
    await waitstatus(two, 'kept as orbsnapA-2');
    await pause(500);
    const ones = await filebytes(one, 'orbsnapA');
    const mine = await filebytes(two, 'orbsnapA-2');
    check('the renamed save holds this tab\'s field', mine !== null && mine[4] === 4, mine);
    check('this tab\'s orbsnapA is the other tab\'s, as stored', same(await filebytes(two, 'orbsnapA'), ones));
    check('the list entries\' links hold the same bytes', same(await linkbytes(two, 'orbsnapA-2'), mine) &&
          same(await linkbytes(two, 'orbsnapA'), ones));
    await load(two, 'orbsnapA-2');
    check('L loads the renamed save', (await waitstatus(two, 'loaded orbsnapA-2')) === 'loaded orbsnapA-2' &&
          (await two.title()).includes('4 planets'), await two.title());
    await context.close();
  }

  // Three tabs saving at once over an earlier run's orbsnapA: each keeps
  // it as a backup, but the storage keeps it once, and every save.
  {
    const context = await browser.createBrowserContext();
    const earlier = await newpage(context);
    await running(earlier, '?planets=2&seed=5&speed=4000');
    await earlier.keyboard.press('S');
    await waitstatus(earlier, 'saved orbsnapA');
    await pause(500);
    const before = await filebytes(earlier, 'orbsnapA');
    await earlier.close();
    const tabs = [];
    for (const planets of [3, 4, 6]) {
      const tab = await newpage(context);
      await running(tab, '?planets=' + planets + '&seed=' + planets + '&speed=4000');
      tabs.push(tab);
    }
    // Keys go to the tab in front: each tab saves as soon as it is there,
    // while the storage still keeps the one before.
    for (const tab of tabs) {
      await tab.bringToFront();
      await tab.keyboard.press('S');
      await waitstatus(tab, 'saved orbsnapA');
    }
    await pause(2000);
    const after = await newpage(context);
    await running(after, '?planets=5&seed=7&speed=4000');
    await pause(500);
    const files = [];
    for (const name of await listed(after)) files.push([name, await filebytes(after, name)]);
    const copies = files.filter(([name, bytes]) => /\.~[0-9]+~/.test(name) &&
      files.some(([other, theirs]) => other !== name && same(bytes, theirs)));
    check('no backup is a copy of a file kept already', copies.length === 0,
          JSON.stringify(files.map(([name, bytes]) => [name, bytes && bytes[4]])));
    check('the earlier orbsnapA and every tab\'s save are kept', JSON.stringify([2, 3, 4, 6].map((n) =>
      files.some(([, bytes]) => bytes !== null && bytes[4] === n && bytes.length === 6 + 6 * n))) ===
      '[true,true,true,true]', JSON.stringify(files.map(([name, bytes]) => [name, bytes && bytes[4]])));
    await context.close();
  }

  // Run again is the same run; new field another, and the address says
  // which, so a copy of it shares the run.
  {
    const page = await newpage();
    await running(page, '?planets=6&speed=4000');
    const first = await page.title();
    const seed = new URL(page.url()).searchParams.get('seed');
    check('the address carries the seed the page drew', seed !== null && first.includes('seed ' + seed),
          page.url() + ' ' + first);
    await page.keyboard.press('S');
    await waitstatus(page, 'saved orbsnapA');
    await pause(300);
    const firstsave = await filebytes(page, 'orbsnapA');
    await page.keyboard.press('q');
    await ended(page, 5);
    await page.click('#again');
    await running(page, new URL(page.url()).search);
    check('run again keeps the seed', (await page.title()) === first, await page.title());
    await page.keyboard.press('S');
    check('its first save keeps the first run\'s file as a backup',
          (await waitstatus(page, 'kept as orbsnapA.~1~')) === 'saved orbsnapA (the earlier one kept as orbsnapA.~1~)',
          await statusline(page));
    await pause(300);
    check('listed with the others', (await listed(page)).includes('orbsnapA.~1~'), await listed(page));
    await page.reload();
    await waitfor(page, () => document.getElementById('status').textContent === 'running');
    await pause(300);
    check('and stored, byte for byte', same(await filebytes(page, 'orbsnapA.~1~'), firstsave));
    await page.keyboard.press('q');
    await ended(page, 5);
    await page.click('#newfield');
    await waitfor(page, () => document.body.dataset.exitstatus === undefined && document.title !== '');
    await pause(500);
    const second = await page.title();
    const newseed = new URL(page.url()).searchParams.get('seed');
    check('new field draws another seed, and the address carries it',
          second !== first && second.includes('seed ' + newseed) && page.url().includes('planets=6'),
          page.url() + ' ' + second);
    const copy = await newpage();
    await running(copy, new URL(page.url()).search);
    check('the copied address starts the same run', (await copy.title()) === second, await copy.title());
    await copy.browserContext().close();

    await running(page, fieldlink(words(300, 200, 1, 100, 50, -1329), 'linked'));
    await page.keyboard.press('q');
    await ended(page, 5);
    await page.click('#again');
    await waitstatus(page, 'loaded linked');
    check('run again starts with the link\'s field again', (await page.title()).includes('1 planet'),
          await page.title());
    await page.keyboard.press('q');
    await ended(page, 5);
    await page.click('#newfield');
    await pause(1000);
    check('new field starts without it, and the address drops it',
          (await page.title()).includes('5 planets') && !page.url().includes('field='), page.url());
    await page.browserContext().close();
  }

  // Where the browser keeps nothing, the program runs with the files of
  // the page.
  {
    const blockers = [
      ['storage that throws a SecurityError', () => {
        indexedDB.open = () => { throw new DOMException('The operation is insecure.', 'SecurityError'); };
      }],
      ['storage that never answers', () => {
        indexedDB.open = () => ({});
      }],
      // Firefox with every cookie blocked: the channel between tabs throws too.
      ['every cookie blocked', () => {
        const insecure = () => { throw new DOMException('The operation is insecure.', 'SecurityError'); };
        indexedDB.open = insecure;
        window.BroadcastChannel = function () { insecure(); };
      }],
      ['no indexedDB at all', () => {
        Object.defineProperty(window, 'indexedDB', {value: undefined, configurable: true});
      }],
    ];
    const unkept = (page) => page.$eval('#unkept', (e) => (e.hidden ? '' : e.textContent.replace(/\s+/g, ' ')));
    for (const [what, block] of blockers) {
      const context = await browser.createBrowserContext();
      const page = await newpage(context);
      await page.evaluateOnNewDocument(block);
      await page.goto(base + '?planets=5&seed=3&speed=4000');
      check(what + ': the run starts', await waitfor(page, () => document.getElementById('status').textContent
        .startsWith('running'), null, 15), await statusline(page));
      const line = await unkept(page);
      check('  one plain sentence says the browser keeps no files',
            line.startsWith('This browser keeps no files for this page') && !/Error/.test(line), line);
      await waitfor(page, () => window.swingby && window.swingby.FS, null);
      await pause(4000);
      check('  and it stays while that lasts', (await unkept(page)) === line, await unkept(page));
      await page.keyboard.press('S');
      check('  a save still works, and says it is kept only until the tab closes',
            (await waitstatus(page, 'saved orbsnapA')) === 'saved orbsnapA; orbsnapA is kept only until this tab is closed',
            await statusline(page));
      await pause(200);
      check('  and is listed', (await listed(page)).includes('orbsnapA'), await listed(page));
      await load(page, 'orbsnapA');
      check('  and loads', (await waitstatus(page, 'loaded')) === 'loaded orbsnapA', await statusline(page));
      await page.keyboard.press('q');
      await ended(page, 5);
      await page.click('#again');
      await pause(1500);
      check('  and is there for run again', (await listed(page)).includes('orbsnapA'), await listed(page));
      await context.close();
    }
  }

  // The small things: an empty load, keys while paused, blob links, focus
  // after a delete; on a phone, by touch.
  {
    const context = await browser.createBrowserContext();
    const page = await newpage(context, {width: 390, height: 844, hasTouch: true, isMobile: true,
                                         deviceScaleFactor: 3});
    await page.evaluateOnNewDocument(() => {
      window.liveblobs = new Set();
      const create = URL.createObjectURL;
      const revoke = URL.revokeObjectURL;
      URL.createObjectURL = (b) => { const u = create(b); window.liveblobs.add(u); return u; };
      URL.revokeObjectURL = (u) => { window.liveblobs.delete(u); revoke(u); };
    });
    await running(page, '?planets=-1&seed=8&speed=4000');
    for (let i = 0; i < 4; i++) {
      await page.tap('button[aria-label="S: save the field"]');
      await pause(300);
    }
    const blobs = await page.evaluate(() => window.liveblobs.size);
    check('the blob links of earlier lists are released', blobs === (await listed(page)).length, blobs);

    const before = lit(await canvaspixels(page));
    await page.tap('#loadform button');
    await pause(500);
    const after = lit(await canvaspixels(page));
    check('Load with an empty box does nothing to the picture', after.join() === before.join(),
          before.length + ' lit, then ' + after.length);
    check('  and says what it wants', (await statusline(page)).includes('type the name of a field'),
          await statusline(page));

    await page.tap('#pause');
    await page.tap('button[aria-label="6: right"]');
    check('a pad key while paused says it waits',
          (await waitstatus(page, 'paused')).includes('paused: 6: right waits until "go on"'), await statusline(page));
    await page.keyboard.press('4');
    check('and so does a key', (await waitstatus(page, 'the key 4')).includes('paused: the key 4 waits'),
          await statusline(page));
    await page.tap('#pause');

    const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.textContent);
    await page.tap('button[aria-label="Delete orbsnapB"]');
    check('after a delete, the focus is on the next file', (await focused()) === 'orbsnapC', await focused());
    await page.tap('button[aria-label="Delete orbsnapD"]');
    check('after the last file\'s, on the one before', (await focused()) === 'orbsnapC', await focused());
    for (const name of ['orbsnapA', 'orbsnapC']) await page.tap('button[aria-label="Delete ' + name + '"]');
    check('with none left, on the load box', (await focused()) === 'loadname', await focused());
    await context.close();
  }

  // Names shown as the program shows them: a newline and a right-to-left
  // override escaped, in the list and in its buttons' names; a saved field
  // loads with one click, and one whose name cannot be typed says why.
  {
    const context = await browser.createBrowserContext();
    const page = await newpage(context);
    await running(page, '?planets=5&seed=3&speed=4000');
    const field = words(300, 200, 1, 100, 50, -1329);
    for (const name of ['two\nlines', 'evil\u202Etxt.field', 'plain']) await drop(page, name, field);
    await waitfor(page, () => document.querySelectorAll('#files li').length === 3, null, 10);
    const shown = await listed(page);
    check('names with a newline or U+202E are listed escaped',
          JSON.stringify(shown.sort()) === JSON.stringify(['evil\\xe2\\x80\\xaetxt.field', 'plain', 'two\\x0alines']),
          JSON.stringify(shown));
    check('and so are their buttons\' names',
          (await page.$$eval('#files button', (bs) => bs.map((b) => b.getAttribute('aria-label'))))
            .every((label) => !/[\n\u202E]/.test(label)));
    await page.click('button[aria-label="Load plain"]');
    check('a saved field loads with one click', (await waitstatus(page, 'loaded plain')) === 'loaded plain',
          await statusline(page));
    await page.$$eval('#files button', (bs) => bs.find((b) => b.getAttribute('aria-label') === 'Load two\\x0alines').click());
    const said = await statusline(page);
    check('one whose name cannot be typed says why, shown escaped',
          said.startsWith('cannot load two\\x0alines: it holds a control character'), said);
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}
finish();

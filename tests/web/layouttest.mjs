// Where the page puts the canvas, in a headless browser: on whole device
// pixels at every scaling (its left, top, width and height times
// devicePixelRatio whole, each canvas pixel the same number of device
// pixels, as a screenshot shows), in full screen too, and with the title,
// the key line and the status line in view at the sizes of common screens.
//
//   node layouttest.mjs WEB_BUILD_DIR [--engine=firefox]
//
// Prints one line per check and "N passed, N failed" at the end.

import {argumentpaths, check, ended, engine, finish, launch, newpage, only, pause, serve, waitfor} from './harness.mjs';

const [webdir] = argumentpaths();
const {server, base} = await serve(webdir);
const browser = await launch();

// The canvas's box in device pixels, and how far each edge is from a whole one.
const geometry = (page) => page.evaluate(() => {
  const r = document.getElementById('screen').getBoundingClientRect();
  const ratio = window.devicePixelRatio;
  const box = [r.left + window.scrollX, r.top + window.scrollY, r.width, r.height].map((v) => v * ratio);
  return {ratio, box, off: Math.max(...box.map((v) => Math.abs(v - Math.round(v))))};
});
// Layout works in 64ths of a CSS pixel, which 1.5 or 1.25 do not divide
// into whole device pixels exactly: a twentieth of a device pixel is the
// most that rounding can leave (the fault was half of one).
const whole = (g) => g.off < 0.05 && Math.round(g.box[2]) % 640 === 0 && Math.round(g.box[3]) % 480 === 0;
const shown = (g) => g.box.map((v) => Math.round(v * 100) / 100).join(' ') + ' at ' + g.ratio;

// A scripted run, so that the picture holds still.
const still = '?planets=7&seed=2026&stepsperkey=200000&keys=' + encodeURIComponent('66 9\r3');

// Whether a screenshot of the canvas shows every canvas pixel as a square
// of factor x factor device pixels of its colour.
async function enlarged(page, g) {
  const factor = Math.round(g.box[2] / 640);
  const shot = await page.screenshot({encoding: 'base64'});
  return page.evaluate(async (png, f, box) => {
    const picture = new Image();
    picture.src = 'data:image/png;base64,' + png;
    await picture.decode();
    const c = document.createElement('canvas');
    c.width = picture.naturalWidth;
    c.height = picture.naturalHeight;
    if (c.width !== Math.round(window.innerWidth * window.devicePixelRatio))
      return 'the screenshot is ' + c.width + ' device pixels wide';
    const cx = c.getContext('2d');
    cx.drawImage(picture, 0, 0);
    const [left, top] = box.map(Math.round);
    const got = cx.getImageData(left, top, 640 * f, 480 * f).data;
    const want = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 480).data;
    let differ = 0;
    for (let y = 0; y < 480 * f; y++) {
      for (let x = 0; x < 640 * f; x++) {
        const i = (y * 640 * f + x) * 4;
        const j = (Math.floor(y / f) * 640 + Math.floor(x / f)) * 4;
        if (got[i] !== want[j] || got[i + 1] !== want[j + 1] || got[i + 2] !== want[j + 2]) differ++;
      }
    }
    return differ === 0 ? 'same' : differ + ' of ' + 307200 * f * f + ' device pixels differ';
  }, shot, factor, g.box);
}

try {
  // At each scaling of a laptop's screen.
  for (const scale of [1, 1.25, 1.5, 2, 3]) {
    const page = await newpage(browser, null, {width: 1280, height: 800, deviceScaleFactor: scale});
    await page.goto(base + still);
    check('the scripted run ends at ' + scale * 100 + '%', (await ended(page, 60)) === '0');
    await pause(200);
    const g = await geometry(page);
    check('at ' + scale * 100 + '% the canvas stands on whole device pixels, a whole number a pixel', whole(g),
          shown(g));
    if (scale === 1 || only('firefox', 'headless Chromium\'s screenshots at an emulated scale are resampled, ' +
                            'unlike its display: they differ from a canvas on whole device pixels')) {
      const squares = await enlarged(page, g);
      check('  and a screenshot shows each pixel as a square of device pixels', squares === 'same', squares);
    }
    await page.browserContext().close();
  }

  // Full screen, by the page's button (Alt+Enter does the same).
  {
    for (const scale of [1.25, 2]) {
      const page = await newpage(browser, null, {width: 1280, height: 800, deviceScaleFactor: scale});
      await page.goto(base + '?planets=5&seed=4&speed=1000');
      await waitfor(page, () => document.getElementById('status').textContent === 'running');
      await page.bringToFront();
      await page.click('#full');
      const full = await waitfor(page, () => document.fullscreenElement !== null);
      await pause(300);
      const g = await geometry(page);
      check('full screen at ' + scale * 100 + '%: whole device pixels, a whole number a pixel', full && whole(g),
            full + ' ' + shown(g));
      // Out of it before the next page asks, which the browser would refuse.
      await page.evaluate(() => document.exitFullscreen().catch(() => {}));
      await waitfor(page, () => document.fullscreenElement === null);
      await pause(300);
      await page.browserContext().close();
    }
  }

  // Common screens: the title, the key line, the canvas and the status line
  // all in view; nothing scrolls sideways; a whole factor where 640 CSS
  // pixels fit.
  const screens = [
    [1280, 800, 2], [1536, 864, 1.25], [1366, 768, 1], [1920, 1080, 1], [1440, 900, 1.5],
    [390, 844, 3], [844, 390, 3],
  ];
  for (const [w, h, scale] of screens) {
    const page = await newpage(browser, null, {width: w, height: h, deviceScaleFactor: scale,
                                              isMobile: w < 900, hasTouch: w < 900});
    await page.goto(base + '?planets=5&seed=4&speed=1000');
    await waitfor(page, () => document.getElementById('status').textContent === 'running');
    await pause(300);
    const seen = await page.evaluate(() => {
      const below = (id) => document.getElementById(id).getBoundingClientRect().bottom > window.innerHeight + 0.5;
      return {hidden: ['keyhint', 'screen', 'status'].filter(below),
              sideways: document.documentElement.scrollWidth - document.documentElement.clientWidth,
              width: document.getElementById('screen').getBoundingClientRect().width};
    });
    const g = await geometry(page);
    const size = w + 'x' + h + ' at ' + scale * 100 + '%';
    check(size + ': the title, the key line, the canvas and the status line are in view',
          seen.hidden.length === 0 && seen.sideways <= 0, JSON.stringify(seen));
    if (seen.width >= 640 || Math.min(w - 16, ((h - 120) * 640) / 480) >= 640)
      check('  with a whole number of device pixels a pixel', whole(g), shown(g));
    await page.browserContext().close();
  }
  // Phones and a tablet, by touch: the canvas and every pad button on the
  // screen at once, with a status line of two lines too, every control at
  // least 44 x 44 CSS pixels (the timeline's keys after the end as well),
  // and full screen keeps the pad and the picture.
  const inview = (page) => page.evaluate(() => {
    const out = (e) => {
      const r = e.getBoundingClientRect();
      return r.top < -0.5 || r.left < -0.5 || r.bottom > window.innerHeight + 0.5 || r.right > window.innerWidth + 0.5;
    };
    return [document.getElementById('screen'), ...document.querySelectorAll('#pad button')].filter(out)
      .map((e) => e.id || e.getAttribute('aria-label'));
  });
  const small = (page) => page.evaluate(() => [...document.querySelectorAll('button, select, input, a[href]')]
    .filter((e) => e.getClientRects().length > 0)
    .map((e) => [e.id || e.getAttribute('aria-label') || e.textContent, e.getBoundingClientRect()])
    .filter(([, r]) => r.width < 43.99 || r.height < 43.99)
    .map(([name, r]) => name + ' ' + Math.round(r.width * 10) / 10 + 'x' + Math.round(r.height * 10) / 10));
  for (const [w, h] of [[390, 844], [844, 390], [768, 1024]]) {
    const page = await newpage(browser, null, {width: w, height: h, deviceScaleFactor: 3, isMobile: true,
                                              hasTouch: true});
    await page.goto(base + '?planets=5&seed=4&speed=1000');
    await waitfor(page, () => document.getElementById('status').textContent === 'running');
    await pause(300);
    const size = w + 'x' + h + ' by touch';
    check(size + ': the canvas and every pad button are on the screen at once', (await inview(page)).length === 0,
          JSON.stringify(await inview(page)));
    check(size + ': every control is at least 44 x 44', (await small(page)).length === 0,
          JSON.stringify(await small(page)));
    await page.$eval('#status', (e) => { e.textContent = 'a status line long enough to take two lines of the ' +
      'page at this width, as the words for a field that could not be kept may be'; });
    await pause(300);
    check(size + ': with two lines of status too', (await inview(page)).length === 0,
          JSON.stringify(await inview(page)));
    if (w === 390) {
      const before = await page.$eval('#screen', (c) => c.getBoundingClientRect().width);
      await page.tap('#full');
      if (await waitfor(page, () => document.fullscreenElement !== null, null, 2)) {
        await pause(300);
        const after = await page.$eval('#screen', (c) => c.getBoundingClientRect().width);
        check(size + ': full screen keeps the pad and the picture, no smaller',
              (await inview(page)).length === 0 && after >= before, JSON.stringify(await inview(page)) + ' ' +
              before + ' then ' + after);
        await page.evaluate(() => document.exitFullscreen().catch(() => {}));
      } else {
        console.log('not in ' + engine + ' at ' + size + ': the headless browser refused full screen');
      }
    }
    await page.keyboard.press('q');
    await ended(page, 10);
    await waitfor(page, () => document.querySelector('#timeline button') !== null);
    check(size + ': after the end too, the timeline\'s keys included', (await small(page)).length === 0,
          JSON.stringify(await small(page)));
    const disabled = await page.$$eval('#pad button, #commands button', (bs) => bs.every((b) => b.disabled));
    check(size + ': the pad and the commands are disabled after the end', disabled);
    await page.tap('#again');
    await waitfor(page, () => document.getElementById('status').textContent === 'running');
    check(size + ': and work again with run again',
          await page.$$eval('#pad button, #commands button', (bs) => bs.every((b) => !b.disabled)));
    await page.browserContext().close();
  }
} finally {
  await browser.close();
  server.close();
}
finish();

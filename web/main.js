// The page around the program: each part of it started once and handed what
// it needs (see each module), then the first run.

import {startannouncer} from './announce.js';
import {startcanvas} from './layout.js';
import {startcontrols} from './controls.js';
import {starteditor} from './editor.js';
import {startfiles} from './files.js';
import {startflights} from './flights.js';
import {startgallery} from './gallery.js';
import {startkeys} from './keys.js';
import {startpace} from './pace.js';
import {startpicture} from './picture.js';
import {startruns} from './run.js';
import {statusline} from './status.js';

const status = statusline(document.getElementById('status'), document.getElementById('offer'));

if (window.location.protocol === 'file:') {
  // Said by the page itself, for the browsers that load no module from a file.
} else if (typeof WebAssembly !== 'object') {
  status.say('This browser has no WebAssembly, which the program needs: try a current browser.');
} else {
  const params = new URLSearchParams(window.location.search);
  // A flight may come in the fragment, where a link puts it (flights.js).
  const fragment = new URLSearchParams(window.location.hash.slice(1));
  if (fragment.has('flight')) params.set('flight', fragment.get('flight'));
  const canvas = document.getElementById('screen');
  const screen = startcanvas(canvas);
  const controls = startcontrols(canvas, status);
  const files = startfiles(status, controls.loadchecked);
  const pace = startpace(params, canvas, status);
  const flights = startflights(params, status);
  const gallery = startgallery(controls.load);
  const picture = startpicture(status);
  const announcer = startannouncer(canvas, status);
  const keys = startkeys({
    canvas,
    fullscreen: screen.fullscreen,
    controls: document.getElementById('speed'),
    held: pace.held
  });
  const editor = starteditor(canvas, status, controls.press, keys.claim);
  canvas.focus();
  // Emscripten's factory, from the classic script swingby.js.
  const start = startruns(
    params,
    {canvas, screen, status, files, controls, pace, flights, gallery, picture, announcer, keys, editor},
    window.createswingby
  );
  flights.startwith(start);
  if (document.readyState === 'complete') start();
  else window.addEventListener('load', () => start());
}

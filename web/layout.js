// The canvas: where it stands and what it shows.  It takes the room below
// the title and above the status line, so both stay in view with it.  Its
// size is the largest whole number of device pixels per screen pixel that
// fits, so every pixel is square and the same; below 640 CSS pixels of room
// it shrinks to fit.  Its left and top edges stand on whole device pixels
// too (the stage may centre it at half a pixel, the title end at a
// fraction): it is moved by less than a pixel onto them.  In full screen the
// stage, not the canvas, fills the screen, since browsers stretch a canvas
// that is itself full screen.

const width = 640;
const height = 480;

function fit(canvas, stage, statusrow) {
  const ratio = window.devicePixelRatio || 1;
  const full = document.fullscreenElement === stage;
  canvas.style.left = '0px';
  canvas.style.top = '0px';
  const top = stage.getBoundingClientRect().top + window.scrollY;
  // The stage's own width, which a phone held sideways shares with the pad.
  const roomwidth = full
    ? window.innerWidth
    : Math.min(document.documentElement.clientWidth - 16, stage.clientWidth);
  const roomheight = full ? window.innerHeight : window.innerHeight - top - statusrow.offsetHeight - 8;
  // The room as a width: the height allows 640 / 480 of itself.
  const room = Math.min(roomwidth, (Math.max(roomheight, 0) * width) / height);
  let shown;
  if (room >= width || full) {
    shown = (width * Math.max(1, Math.floor((room * ratio) / width))) / ratio;
  } else {
    // Never so small that nothing can be seen: a narrow, short window scrolls.
    shown = Math.floor(Math.max(room, Math.min(roomwidth, 320)) * ratio) / ratio;
  }
  canvas.style.width = shown + 'px';
  canvas.style.height = (shown * height) / width + 'px';
  const box = canvas.getBoundingClientRect();
  const snap = (at) => (Math.round(at * ratio) - at * ratio) / ratio;
  canvas.style.left = snap(box.left + window.scrollX) + 'px';
  canvas.style.top = snap(box.top + window.scrollY) + 'px';
}

// Lays the canvas out now and whenever the window, the title's height or
// full screen changes; returns show(rows, top), which puts whole rows of
// the program's frame from row top into the picture and draws the rows put
// since the last display refresh at the next one, drawing(), whether some
// are yet to be drawn, flush(), which draws them at once, and fullscreen(),
// which toggles full screen.
export function startcanvas(canvas) {
  const stage = document.getElementById('stage');
  const statusrow = document.getElementById('statusrow');
  const context = canvas.getContext('2d');
  let image = null;
  // The rows put and not drawn yet.
  let first = height;
  let end = 0;
  function draw() {
    if (first >= end) return;
    context.putImageData(image, 0, 0, 0, first, width, end - first);
    first = height;
    end = 0;
  }
  const refit = () => fit(canvas, stage, statusrow);
  window.addEventListener('resize', refit);
  document.addEventListener('fullscreenchange', refit);
  // The title's height, and the status line's, which may take two lines.
  if (typeof ResizeObserver === 'function') {
    const watch = new ResizeObserver(refit);
    watch.observe(document.querySelector('header'));
    watch.observe(statusrow);
  }
  canvas.addEventListener('click', () => canvas.focus());
  refit();
  // On a touch screen the whole page goes full screen, so the pad stays
  // with the picture; elsewhere the stage alone, the canvas at its largest.
  function fullscreen() {
    const touch = navigator.maxTouchPoints > 0 || window.matchMedia('(pointer: coarse)').matches;
    if (document.fullscreenElement) document.exitFullscreen();
    else
      (touch ? document.documentElement : stage).requestFullscreen().then(
        () => canvas.focus(),
        () => {}
      );
  }

  document.getElementById('full').addEventListener('click', fullscreen);
  return {
    show(rows, top) {
      if (image === null) image = context.createImageData(width, height);
      if (first >= end) window.requestAnimationFrame(draw);
      image.data.set(rows, top * width * 4);
      first = Math.min(first, top);
      end = Math.max(end, top + rows.length / (width * 4));
    },
    drawing: () => first < end,
    flush: draw,
    fullscreen
  };
}

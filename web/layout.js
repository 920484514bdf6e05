// The canvas: where it stands and what it shows.  Its size is a whole number
// of device pixels per screen pixel from 640 CSS pixels of room up, so every
// pixel is square; narrower, it shrinks to the width.

const width = 640;
const height = 480;

function fit(canvas) {
  const ratio = window.devicePixelRatio || 1;
  const full = document.fullscreenElement === canvas;
  // The room as a width: the height allows 640 / 480 of itself.
  const room = full ? Math.min(window.innerWidth, (window.innerHeight * width) / height)
                    : Math.min(document.documentElement.clientWidth - 16, ((window.innerHeight - 40) * width) / height);
  if (room < width && !full) {
    canvas.style.width = '100%';
    canvas.style.height = 'auto';
    return;
  }
  const factor = Math.max(1, Math.floor((room * ratio) / width));
  canvas.style.width = (width * factor) / ratio + 'px';
  canvas.style.height = (height * factor) / ratio + 'px';
}

// Lays the canvas out now and whenever the window or full screen changes;
// returns show(rgba), which draws the program's frame at the next display
// refresh (only the newest of several), and fullscreen(), which toggles it.
export function startcanvas(canvas) {
  const context = canvas.getContext('2d');
  let image = null;
  let pending = null;
  function draw() {
    if (pending === null) return;
    if (image === null) image = context.createImageData(width, height);
    image.data.set(pending);
    pending = null;
    context.putImageData(image, 0, 0);
  }
  window.addEventListener('resize', () => fit(canvas));
  document.addEventListener('fullscreenchange', () => fit(canvas)); // a whole factor there too
  canvas.addEventListener('click', () => canvas.focus());
  fit(canvas);
  return {
    show(rgba) {
      if (pending === null) window.requestAnimationFrame(draw);
      pending = rgba.slice();
    },
    // The last frame at once, as at the end of a run.
    flush: draw,
    fullscreen() {
      if (document.fullscreenElement) document.exitFullscreen();
      else canvas.requestFullscreen();
    },
  };
}

// The pace the page asks of the program: the speed control's steps a second
// (0: full speed), and paused by the pause button or while the tab is hidden.
// The program takes it in within a frame.

// The speed control starts at the address's speed; returns attach(run) for
// a run whose runtime is up, and detach() once it has ended.
export function startpace(params, canvas) {
  const speed = document.getElementById('speed');
  const pause = document.getElementById('pause');
  let program = null;

  function paused() {
    return pause.getAttribute('aria-pressed') === 'true' || document.hidden;
  }
  function tell() {
    if (program !== null && typeof program._webpace === 'function')
      program._webpace(Number(speed.value), paused() ? 1 : 0);
  }

  if (params.has('speed')) {
    const asked = String(Math.max(0, Math.floor(Number(params.get('speed')) || 0)));
    if (![...speed.options].some((o) => o.value === asked)) {
      const option = document.createElement('option');
      option.value = asked;
      option.textContent = Number(asked).toLocaleString('en') + ' steps a second';
      speed.appendChild(option);
    }
    speed.value = asked;
  }
  speed.addEventListener('change', tell);
  pause.addEventListener('click', () => {
    const now = pause.getAttribute('aria-pressed') !== 'true';
    pause.setAttribute('aria-pressed', String(now));
    pause.textContent = now ? 'go on' : 'pause';
    tell();
    canvas.focus();
  });
  document.addEventListener('visibilitychange', tell);

  return {
    attach(run) {
      program = run;
      tell();
    },
    detach() {
      program = null;
    },
  };
}

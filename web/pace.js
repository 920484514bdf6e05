// The pace the page asks of the program: the speed control's steps a second
// (0: full speed), and paused by the pause button or while the tab is hidden.
// The program takes it in within a frame.

// The speed control starts at the address's speed; returns attach(run) for
// a run whose runtime is up, detach() once it has ended, held(what), told
// of a key for the program (keys.js), over() at the end of a flight, and
// note, the words for a speed the address asks that it cannot have.
export function startpace(params, canvas, status) {
  const speed = document.getElementById('speed');
  const pause = document.getElementById('pause');
  let program = null;
  let hurry = false; // a rewind's or a play-on's replay, at full speed

  function paused() {
    return pause.getAttribute('aria-pressed') === 'true' || document.hidden;
  }
  function tell() {
    if (program !== null && typeof program._webpace === 'function')
      program._webpace(hurry ? 0 : Number(speed.value), paused() ? 1 : 0);
  }

  // A scripted run or a flight, made for its picture, goes at full speed
  // unless asked.
  if ((params.has('keys') || params.has('flight')) && !params.has('speed')) speed.value = '0';
  // A speed is a whole number of steps a second; another is said, as the
  // program says a setting it cannot take, and the control keeps its own.
  let note = null;
  if (params.has('speed') && !/^[0-9]{1,13}$/.test(params.get('speed'))) {
    note =
      "the address's speed " +
      JSON.stringify(params.get('speed')) +
      ' is not a whole number of steps a second; using ' +
      speed.options[speed.selectedIndex].textContent;
  } else if (params.has('speed')) {
    const asked = String(Number(params.get('speed')));
    if (![...speed.options].some((o) => o.value === asked)) {
      const option = document.createElement('option');
      option.value = asked;
      option.textContent = Number(asked).toLocaleString('en') + ' steps a second';
      speed.appendChild(option);
    }
    speed.value = asked;
  }
  speed.addEventListener('change', () => {
    tell();
    status.say('speed: ' + speed.options[speed.selectedIndex].textContent);
  });
  function hold(now) {
    pause.setAttribute('aria-pressed', String(now));
    pause.textContent = now ? 'go on' : 'pause';
    tell();
  }
  pause.addEventListener('click', () => {
    const now = pause.getAttribute('aria-pressed') !== 'true';
    hold(now);
    status.say(now ? 'paused: keys wait until "go on"' : 'going on');
    canvas.focus();
  });
  document.addEventListener('visibilitychange', tell);

  // A key, or a button of the pad, while paused: it waits, and the status
  // line says so, since nothing else shows that it came.
  function held(what) {
    if (program !== null && paused()) status.say('paused: ' + what + ' waits until "go on"');
  }
  document.addEventListener('click', (event) => {
    const button = event.target instanceof Element && event.target.closest('#pad button, #commands button');
    if (button) held(button.getAttribute('aria-label'));
  });

  return {
    attach(run) {
      program = run;
      hurry = run.swingbyHurry === true;
      tell();
    },
    // The flight is over and the keys are the user's.  A replay made to go
    // on from a step (a play-on) goes on at the control's speed; a flight
    // being watched (a link's, a kept one) stops on its last picture, as
    // its sender saw it, until "go on" (told before the program takes
    // another step).
    over() {
      if (hurry) {
        hurry = false;
        tell();
        return;
      }
      hold(true);
      status.say('the flight is over; go on to take over');
    },
    detach() {
      program = null;
    },
    held,
    // The speed control's steps a second (0: full speed), as text.
    speed: () => speed.value,
    // What the address asked that it cannot have, or null.
    note
  };
}

// What a screen reader is told beyond the program's own words: relaunches
// and escapes, and the field in words (the canvas's description), which a
// button refreshes.
//
// Relaunches are told one word at most every few seconds, and never over
// other words said in those seconds (the outcome of a save, say); a storm
// of escapes is told as one count, then more and more rarely while it lasts.

const quiet = 3000; // milliseconds: the least between two words, and the calm another's words get
const rarest = 30000; // the longest a storm of escapes goes untold

export function startannouncer(canvas, status) {
  const described = document.getElementById('fielddescription');
  const button = document.getElementById('describe');
  let program = null;
  let last = -Infinity; // when a relaunch was last told
  let wait = quiet; // the time after it before the next word
  let since = 0; // relaunches not told yet
  let escaped = false; // the last of them an escape
  let timer = null;
  let due = 0; // when the timer is to tell
  let mine = null; // the status line's token for the last word told

  function tell() {
    timer = null;
    if (since === 0) return;
    const now = performance.now();
    if (status.current() !== mine && status.age() < quiet) {
      later(quiet - status.age());
      return;
    }
    if (since === 1)
      mine = status.say(
        escaped ? 'the probe went too far and starts again from a new point' : 'relaunched from a new point'
      );
    else
      mine = status.say(
        'the probe has started again ' +
          since +
          ' times from a new point' +
          (escaped ? ', going too far' : '')
      );
    wait = since > 1 && escaped ? Math.min(2 * wait, rarest) : quiet;
    since = 0;
    last = now;
  }

  function later(ms) {
    due = performance.now() + ms;
    timer = setTimeout(tell, ms);
  }

  function describe() {
    if (program === null || typeof program._fielddescription !== 'function') return null;
    described.textContent = program.UTF8ToString(program._fielddescription());
    return described.textContent;
  }

  button.addEventListener('mousedown', (event) => event.preventDefault());
  button.addEventListener('click', () => {
    const words = describe();
    if (words !== null) status.say(words);
  });

  return {
    attach(run) {
      program = run;
      if (timer !== null) clearTimeout(timer);
      timer = null;
      since = 0;
      last = -Infinity;
      wait = quiet;
    },
    // The probe launched again count times since the page last heard;
    // wasescape: the last time because it went too far from the planets.
    relaunched(count, wasescape) {
      since += count;
      escaped = wasescape;
      // A timer may come late while the program runs flat out, so the
      // relaunches themselves look at the time too.
      if (timer === null) {
        later(Math.max(0, last + (wasescape ? wait : quiet) - performance.now()));
      } else if (performance.now() >= due) {
        clearTimeout(timer);
        tell();
      }
    },
    // A new field or start point: the description is out of date.
    changed() {
      describe();
    }
  };
}

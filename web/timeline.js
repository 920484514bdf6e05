// A flight on a timeline: its keys, each at the step the program read it,
// and a slider over all its steps.  Rewinding to a step replays the flight
// to it (to a key: to the step just before it); from there the flight can be
// played on by hand, a new branch, the old one kept until another run's
// flight takes its place.

const keyline = /^([0-9a-f]+) (\\x[0-9a-f]{2}|[!-~]|fly)$/;
const endline = /^end ([0-9a-f]+)$/;

// The flight's lines, its keys ({line, steps (at the key, a BigInt), key}),
// its end line and its last step.  Lines may end in CRLF, as the program
// reads them.
export function flightkeys(text) {
  const lines = text.split(/\r?\n/);
  const keys = [];
  let steps = 0n;
  let end = 0n;
  let endat = lines.length;
  lines.forEach((line, at) => {
    const m = at >= 4 ? keyline.exec(line) : null;
    const last = at >= 4 && m === null ? endline.exec(line) : null;
    if (last !== null && endat === lines.length) {
      endat = at;
      end = steps + BigInt('0x' + last[1]);
    }
    if (m === null) return;
    steps += BigInt('0x' + m[1]);
    keys.push({line: at, steps, key: m[2]});
  });
  return {lines, keys, endat, end};
}

// The flight up to a step: the keys read before it (with what their loads
// read), and its end there.
export function cutat(text, steps) {
  const {lines, keys, endat} = flightkeys(text);
  const next = keys.findIndex((key) => key.steps >= steps);
  const kept = next === -1 ? keys.length : next;
  const before = kept === 0 ? 0n : keys[kept - 1].steps;
  return (
    lines.slice(0, next === -1 ? endat : keys[next].line).join('\n') +
    '\nend ' +
    (steps - before).toString(16) +
    '\n'
  );
}

const shown = (key) => (key === '\\x20' ? 'space' : key === '\\x0d' ? 'Enter' : key);
const counted = (steps) => BigInt(steps).toLocaleString('en');
const rewindwords = (key) => 'rewind to step ' + counted(key.steps) + ', before the key ' + shown(key.key);

// The list shows this many keys, those nearest the slider's step: a button
// for each of a flight's 100,000 keys would make every run after it slow to
// lay out.  The slider and the previous and next key buttons reach the rest.
const nearby = 12;

// The index of the first key at or after a step (keys.length: none is).
function firstfrom(keys, steps) {
  let low = 0;
  let high = keys.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (keys[middle].steps < steps) low = middle + 1;
    else high = middle;
  }
  return low;
}

// rewind(steps) and playon(steps) start those runs.
export function starttimeline(rewind, playon) {
  const list = document.getElementById('timeline');
  const playbutton = document.getElementById('playon');
  const box = document.getElementById('rewind');
  const slider = document.getElementById('rewindto');
  const said = document.getElementById('rewindstep');
  const previous = document.getElementById('previouskey');
  const next = document.getElementById('nextkey');
  let at = null;
  let end = 1n;
  let text = null; // the flight on the timeline, and its keys
  let keys = [];
  let last = 0n; // the flight's last step
  let first = -1; // the index of the list's first key

  // The previous and next keys from the slider's step, and the list of
  // those near it, drawn again only when it moves, keeping the keyboard on
  // the key it was on.
  function near() {
    const steps = BigInt(slider.value);
    const before = firstfrom(keys, steps) - 1;
    const after = firstfrom(keys, steps + 1n);
    for (const [button, index, name] of [
      [previous, before, 'previous key'],
      [next, after, 'next key']
    ]) {
      button.hidden = keys.length === 0;
      // Not disabled, which would drop the keyboard from the button at
      // the first or the last key.
      const none = index < 0 || index >= keys.length;
      button.setAttribute('aria-disabled', String(none));
      button.dataset.index = String(index);
      button.setAttribute('aria-label', name + ': ' + (none ? 'none' : rewindwords(keys[index])));
    }
    const from = Math.max(0, Math.min(keys.length - nearby, before + 1 - nearby / 2));
    list.hidden = keys.length === 0;
    if (from === first) return;
    first = from;
    const focused = list.contains(document.activeElement) ? document.activeElement.dataset.index : null;
    list.replaceChildren();
    keys.slice(from, from + nearby).forEach((key, k) => {
      const item = document.createElement('li');
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = shown(key.key);
      button.setAttribute('aria-label', rewindwords(key));
      button.dataset.steps = String(key.steps);
      button.dataset.index = String(from + k);
      button.addEventListener('click', () => rewind(key.steps));
      item.appendChild(button);
      list.appendChild(item);
    });
    list.setAttribute(
      'aria-label',
      "The flight's keys " +
        (from + 1).toLocaleString('en') +
        ' to ' +
        Math.min(keys.length, from + nearby).toLocaleString('en') +
        ' of ' +
        keys.length.toLocaleString('en') +
        ': rewind to the step before any of them'
    );
    if (focused !== null) list.querySelector('[data-index="' + focused + '"]')?.focus();
  }

  function words() {
    const line = 'step ' + counted(slider.value) + ' of ' + counted(end);
    slider.setAttribute('aria-valuetext', line);
    said.textContent = line;
    near();
  }
  playbutton.addEventListener('click', () => playon(at));
  for (const button of [previous, next])
    button.addEventListener('click', () => {
      const key = keys[Number(button.dataset.index)];
      if (key !== undefined) rewind(key.steps);
    });
  slider.addEventListener('input', words);
  slider.addEventListener('change', () => rewind(BigInt(slider.value)));
  // The arrows go a hundredth of the flight (with Shift, one step), the
  // page keys a tenth; each is a rewind.
  slider.addEventListener('keydown', (event) => {
    const by = {ArrowLeft: -1, ArrowDown: -1, ArrowRight: 1, ArrowUp: 1, PageDown: -10, PageUp: 10}[
      event.key
    ];
    if (by === undefined) return;
    event.preventDefault();
    const most = Number(slider.max);
    const stride = event.shiftKey
      ? Math.sign(by)
      : Math.sign(by) * Math.max(1, Math.round((most * Math.abs(by)) / 100));
    const value = Math.min(most, Math.max(1, Number(slider.value) + stride));
    if (String(value) === slider.value) return;
    slider.value = String(value);
    words();
    slider.dispatchEvent(new Event('change'));
  });

  return {
    // After a run: its flight (text) with its keys, or, after a rewind to
    // a step, the way on from there.
    show(flighttext, rewound) {
      playbutton.hidden = rewound === null;
      at = rewound;
      // A rewind shows the same flight again: its keys are read once.
      if (flighttext !== text) {
        const flight = flightkeys(flighttext);
        text = flighttext;
        keys = flight.keys;
        last = flight.end;
        first = -1;
      }
      end = last > 0n ? last : 1n;
      box.hidden = last === 0n;
      slider.max = String(end);
      slider.value = String(rewound === null ? end : rewound);
      words();
    },
    // The step of the checkpoint a rewind starts at (0: the start).
    from(checkpoint) {
      slider.dataset.from = checkpoint === null ? '0' : String(checkpoint.steps);
    },
    hide() {
      list.hidden = true;
      playbutton.hidden = true;
      box.hidden = true;
    }
  };
}

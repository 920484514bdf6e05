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

// rewind(steps) and playon(steps) start those runs.
export function starttimeline(rewind, playon) {
  const list = document.getElementById('timeline');
  const playbutton = document.getElementById('playon');
  const box = document.getElementById('rewind');
  const slider = document.getElementById('rewindto');
  const said = document.getElementById('rewindstep');
  let at = null;
  let end = 1n;

  function words() {
    const text = 'step ' + counted(slider.value) + ' of ' + counted(end);
    slider.setAttribute('aria-valuetext', text);
    said.textContent = text;
  }
  playbutton.addEventListener('click', () => playon(at));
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
    show(text, rewound) {
      playbutton.hidden = rewound === null;
      at = rewound;
      const flight = flightkeys(text);
      end = flight.end > 0n ? flight.end : 1n;
      slider.max = String(end);
      slider.value = String(rewound === null ? end : rewound);
      words();
      box.hidden = flight.end === 0n;
      if (rewound !== null) return;
      list.replaceChildren();
      flight.keys.forEach((key) => {
        const item = document.createElement('li');
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = shown(key.key);
        button.setAttribute(
          'aria-label',
          'rewind to step ' + counted(key.steps) + ', before the key ' + shown(key.key)
        );
        button.dataset.steps = String(key.steps);
        button.addEventListener('click', () => rewind(key.steps));
        item.appendChild(button);
        list.appendChild(item);
      });
      list.hidden = list.childElementCount === 0;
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

// A flight's keys on a timeline: each key at the step the program read it.
// Rewinding to a key replays the flight to the step just before it; from
// there the flight can be played on by hand, a new branch, the old one kept
// until another run's flight takes its place.

const keyline = /^([0-9a-f]+) (\\x[0-9a-f]{2}|[!-~])$/;

// The flight's lines and its keys: {line, steps (at the key, a BigInt), key}.
export function flightkeys(text) {
  const lines = text.split('\n');
  const keys = [];
  let steps = 0n;
  lines.forEach((line, at) => {
    const m = at >= 4 ? keyline.exec(line) : null;
    if (m === null) return;
    steps += BigInt('0x' + m[1]);
    keys.push({line: at, steps, key: m[2]});
  });
  return {lines, keys};
}

// The flight up to key k, which it ends before, at the step k was read.
export function cutbefore(text, k) {
  const {lines, keys} = flightkeys(text);
  const before = k === 0 ? 0n : keys[k - 1].steps;
  return lines.slice(0, keys[k].line).join('\n') + '\nend ' + (keys[k].steps - before).toString(16) + '\n';
}

const shown = (key) => key === '\\x20' ? 'space' : key === '\\x0d' ? 'Enter' : key;

// list: the <ol> to fill; rewind(k) and playon(k) start those runs.
export function starttimeline(list, playbutton, rewind, playon) {
  let at = null;
  playbutton.addEventListener('click', () => playon(at));
  return {
    // After a run: the keys of its flight (text), or, after a rewind to k,
    // the way on from there.
    show(text, rewound) {
      playbutton.hidden = rewound === null;
      at = rewound;
      if (rewound !== null) return;
      list.replaceChildren();
      flightkeys(text).keys.forEach((key, k) => {
        const item = document.createElement('li');
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = shown(key.key);
        button.setAttribute('aria-label', 'rewind to step ' + key.steps.toLocaleString('en') + ', before the key ' +
                            shown(key.key));
        button.dataset.steps = String(key.steps);
        button.addEventListener('click', () => rewind(k, key.steps));
        item.appendChild(button);
        list.appendChild(item);
      });
      list.hidden = list.childElementCount === 0;
    },
    hide() {
      list.hidden = true;
      playbutton.hidden = true;
    },
  };
}

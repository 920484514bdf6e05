// The field editor on the page: the canvas's pointer (mouse, pen and touch)
// handed to the program at the screen's pixel under it, and the editor's
// buttons.  The program draws everything on the canvas, the editor's
// picture too; the page only says where the pointer is and what a button
// asks for, and shows the buttons while the program says it is editing.

const width = 640;
const height = 480;

// The program's pointer kinds (src/display/pointer.h).
const kind = {press: 0, push: 1, move: 2, release: 3, wheelup: 4, wheeldown: 5, open: 6, strength: 7};

// The screen's pixel under a point of the page: the canvas is shown at any
// size, so the point is scaled back to 640 x 480 (outside the canvas it
// lies off the screen, as a drag off the picture does).
export function screenpoint(rect, clientx, clienty) {
  return [
    Math.floor(((clientx - rect.left) * width) / rect.width),
    Math.floor(((clienty - rect.top) * height) / rect.height)
  ];
}

// The editor's keys that the page's router would keep from the program, on
// the canvas while the editor is open: Ctrl+Z and Ctrl+Y (the browser's
// elsewhere), and Shift+Tab and Shift with the arrows, which a PC gives as
// Tab and the arrows (the program's step of ten takes Ctrl's codes).
const shifted = {Tab: 15, ArrowUp: 141, ArrowDown: 145, ArrowLeft: 115, ArrowRight: 116};
export function editorcodes(event) {
  const plain = !event.altKey && !event.metaKey;
  if (plain && event.ctrlKey && !event.shiftKey && (event.key === 'z' || event.key === 'Z')) return [26];
  if (plain && event.ctrlKey && !event.shiftKey && (event.key === 'y' || event.key === 'Y')) return [25];
  if (plain && !event.ctrlKey && event.shiftKey && event.key in shifted) return [0, shifted[event.key]];
  return [];
}

// Starts the pointer on the canvas and the editor's controls, with
// press(codes) for the keys of its buttons and claim(rule) for its own
// keys; returns attach(run) and editing(words), with the selection's
// words (null once the editor is left).
export function starteditor(canvas, status, press, claim) {
  let program = null;
  let held = null; // the pointer that presses, while it does
  let strengthnow = 0; // the selected planet's strength, as the program last said it
  // A pinch: a second finger on the canvas while the first presses scales
  // the selected planet's strength by how far apart they move.
  const touches = new Map(); // pointerId: [clientX, clientY]
  let pinch = null; // {distance, strength} at its start
  const panel = document.getElementById('editor');
  const open = document.getElementById('edit');
  const push = document.getElementById('push');
  const strength = document.getElementById('strength');
  const shown = document.getElementById('strengthshown');

  function pointer(what, x, y) {
    if (program !== null && typeof program._webpointer === 'function') program._webpointer(what, x, y);
  }
  function at(event, what) {
    const [x, y] = screenpoint(canvas.getBoundingClientRect(), event.clientX, event.clientY);
    pointer(what, x, y);
  }

  const apart = () => {
    const [a, b] = [...touches.values()];
    return Math.hypot(a[0] - b[0], a[1] - b[1]);
  };
  canvas.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'touch') touches.set(event.pointerId, [event.clientX, event.clientY]);
    if (held !== null && touches.size === 2 && !panel.hidden) {
      event.preventDefault();
      pinch = {distance: Math.max(apart(), 1), strength: strengthnow};
      return;
    }
    if (held !== null || (event.button !== 0 && event.button !== 2)) return;
    event.preventDefault();
    canvas.focus();
    held = event.pointerId;
    canvas.setPointerCapture(event.pointerId);
    const pushing = event.button === 2 || push.getAttribute('aria-pressed') === 'true';
    at(event, pushing ? kind.push : kind.press);
  });
  canvas.addEventListener('pointermove', (event) => {
    if (touches.has(event.pointerId)) touches.set(event.pointerId, [event.clientX, event.clientY]);
    if (pinch !== null && touches.size === 2) {
      const hundreds = Math.round((pinch.strength * apart()) / pinch.distance / 100);
      pointer(kind.strength, Math.min(Math.max(hundreds, 0), 327), 0);
    } else if (event.pointerId === held && pinch === null) {
      at(event, kind.move);
    }
  });
  const release = (event) => {
    touches.delete(event.pointerId);
    if (touches.size < 2) pinch = null;
    if (event.pointerId !== held) return;
    held = null;
    at(event, kind.release);
  };
  canvas.addEventListener('pointerup', release);
  canvas.addEventListener('pointercancel', release);
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  canvas.addEventListener(
    'wheel',
    (event) => {
      if (panel.hidden) return; // the page scrolls, as it does over a run
      event.preventDefault();
      at(event, event.deltaY < 0 ? kind.wheelup : kind.wheeldown);
    },
    {passive: false}
  );

  claim((event, on) => {
    if (panel.hidden || on !== 'canvas') return false;
    const codes = editorcodes(event);
    if (codes.length === 0) return false;
    event.preventDefault();
    press(codes);
    return true;
  });

  open.addEventListener('click', () => {
    pointer(kind.open, 0, 0);
    canvas.focus();
  });
  for (const button of panel.querySelectorAll('button[data-code]')) {
    // A tap or click leaves the keyboard where it was, on the canvas.
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('click', () => press([Number(button.dataset.code)]));
  }
  push.addEventListener('click', () => {
    push.setAttribute('aria-pressed', push.getAttribute('aria-pressed') === 'true' ? 'false' : 'true');
  });
  strength.addEventListener('input', () => {
    shown.textContent = Number(strength.value).toLocaleString('en');
    pointer(kind.strength, Number(strength.value) / 100, 0);
  });

  return {
    attach(run) {
      program = run;
      held = null;
      panel.hidden = true;
      open.hidden = false;
    },
    // The program's words of the selection while it edits.
    editing(words) {
      panel.hidden = words === null;
      open.hidden = words !== null;
      if (words === null) return;
      status.say(words, true);
      const m = /strength ([0-9,]+)/.exec(words);
      strength.disabled = m === null;
      strengthnow = m === null ? 0 : Number(m[1].replace(/,/g, ''));
      if (m !== null && document.activeElement !== strength) {
        strength.value = m[1].replace(/,/g, '');
        shown.textContent = m[1];
      }
    }
  };
}

// The keyboard on the page, decided in one place: which keys are the
// browser's, which the page's own, and which the program's, turned into the
// codes a PC keyboard gives.
//
// The browser keeps its shortcuts (with Ctrl, Alt or Meta), reload (F5),
// full screen (F11) and its tools (F12).  The page takes Alt+C (the keyboard
// from the canvas to the controls and back) and Alt+Enter (full screen)
// everywhere, and Enter after the end of a run (run again).  Off the canvas,
// Tab, Shift+Tab and F6 move the focus, a field, a list or a slider takes
// every key typed into it, and Enter and space work a button or a link; on
// the canvas every other key is the program's, Tab too, as any key that no
// command claims ends the run.  The program hears every key that none of
// these claims.

const browserkeys = new Set(['F5', 'F11', 'F12']);
const focuskeys = new Set(['Tab', 'F6']);
const namedcodes = {Enter: 13, Escape: 27, Tab: 9, Backspace: 8};

// PC scan codes by KeyboardEvent.key, and for the keypad by .code (Num Lock
// off: with it on, the keypad gives digits).
const extendedkeys = {
  ArrowUp: 72,
  ArrowDown: 80,
  ArrowLeft: 75,
  ArrowRight: 77,
  Home: 71,
  End: 79,
  PageUp: 73,
  PageDown: 81,
  Insert: 82,
  Delete: 83,
  F1: 59,
  F2: 60,
  F3: 61,
  F4: 62,
  F6: 64,
  F7: 65,
  F8: 66,
  F9: 67,
  F10: 68
};
const keypadkeys = {
  Numpad8: 72,
  Numpad2: 80,
  Numpad4: 75,
  Numpad6: 77,
  Numpad7: 71,
  Numpad1: 79,
  Numpad9: 73,
  Numpad3: 81,
  Numpad0: 82,
  NumpadDecimal: 83,
  Numpad5: 76
};

// The codes a PC keyboard gives for a key: [c] for a character code, [0,
// scan] for a key without one, [] for a key it did not have (modifiers
// alone, dead keys, characters beyond Latin-1).
export function pccodes(key, code) {
  const characters = [...key];
  let c = characters.length === 1 ? characters[0].codePointAt(0) : -1;
  if (key in namedcodes) c = namedcodes[key];
  if (c >= 0 && c <= 255 && (c >= 32 || Object.values(namedcodes).includes(c)) && c !== 127) return [c];
  const scan = code.startsWith('Numpad') ? keypadkeys[code] : extendedkeys[key];
  return scan === undefined ? [] : [0, scan];
}

// What has the keyboard, as far as keys go.
export function focusof(target, canvas) {
  if (target === canvas) return 'canvas';
  if (
    target instanceof HTMLInputElement ||
    target instanceof HTMLSelectElement ||
    target instanceof HTMLTextAreaElement ||
    (target instanceof HTMLElement && target.isContentEditable)
  )
    return 'field';
  if (
    target instanceof HTMLButtonElement ||
    (target instanceof HTMLAnchorElement && target.hasAttribute('href')) ||
    (target instanceof HTMLElement && target.tagName === 'SUMMARY')
  )
    return 'control';
  return 'page';
}

// Whose a key is: 'browser' (its default action, no one else's), 'controls'
// (Alt+C), 'fullscreen' (Alt+Enter), 'again' (Enter after the end) or
// 'program'.  key: {key, code, ctrlKey, altKey, metaKey}; on: focusof's
// answer; running: whether a run takes keys.
export function whose(key, on, running) {
  if (key.altKey && !key.ctrlKey && !key.metaKey && key.code === 'KeyC') return 'controls';
  if (key.altKey && key.key === 'Enter') return 'fullscreen';
  if (key.ctrlKey || key.altKey || key.metaKey || browserkeys.has(key.key)) return 'browser';
  if (!running) return key.key === 'Enter' && (on === 'canvas' || on === 'page') ? 'again' : 'browser';
  if (on === 'canvas') return 'program';
  if (on === 'field' || focuskeys.has(key.key)) return 'browser';
  if (on === 'control' && (key.key === 'Enter' || key.key === ' ')) return 'browser';
  return 'program';
}

// parts: {canvas, fullscreen(), controls (the first of the controls, for
// Alt+C), held(what) (told of a key for a paused program)}.  Returns
// attach(send), which hands the program's keys to send(codes) for a run,
// detach(again), after which Enter starts the next one, and claim(rule):
// rule(event, on) is asked first, in the order claimed, and returns true
// when it has taken the key.
export function startkeys(parts) {
  const {canvas, fullscreen, controls, held} = parts;
  let send = null;
  let again = null;
  const rules = [];

  window.addEventListener(
    'keydown',
    (event) => {
      const on = focusof(event.target, canvas);
      if (rules.some((rule) => rule(event, on))) return;
      const owner = whose(event, on, send !== null);
      if (owner === 'browser') return;
      event.preventDefault();
      if (owner === 'controls') {
        (document.activeElement === canvas ? controls : canvas).focus();
      } else if (owner === 'fullscreen') {
        fullscreen();
      } else if (owner === 'again') {
        if (again !== null) again();
      } else {
        const codes = pccodes(event.key, event.code);
        if (codes.length === 0) return;
        held(event.key === ' ' ? 'the space key' : 'the key ' + event.key);
        send(codes);
      }
    },
    true
  );

  return {
    attach(program) {
      send = program;
      again = null;
    },
    detach(next) {
      send = null;
      again = next;
    },
    claim(rule) {
      rules.push(rule);
    }
  };
}

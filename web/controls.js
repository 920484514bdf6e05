// The page's own controls: every button hands the program exactly the key
// code its key would, through the program's own key queue, and the load
// field types "L", the name and Enter as the keyboard would.

// Starts the buttons and the load field; returns attach(run), which points
// them at a run of the program (Emscripten's module object), press(codes),
// which hands it the codes of a key (keys.js), and load(name).
export function startcontrols(canvas, status) {
  let program = null;

  function send(code) {
    if (program !== null && typeof program._webkey === 'function') program._webkey(code);
  }

  // Characters as the keyboard gives them, Latin-1 codes (the program
  // names the file in UTF-8).
  function type(text) {
    for (const ch of text) send(ch.codePointAt(0));
  }
  // Why text cannot be typed at the program's prompt, or null.
  function untypable(text) {
    if (new TextEncoder().encode(text).length > 159) return 'the name is longer than 159 bytes';
    for (const ch of text) {
      const code = ch.codePointAt(0);
      if (code < 32 || code === 127 || (code >= 128 && code < 160))
        return 'it holds a control character, which a typed name cannot';
      if (code > 255)
        return (
          ch +
          " cannot be typed at the prompt, which takes Latin-1 letters only; the file's link starts a run with it"
        );
    }
    return null;
  }

  for (const button of document.querySelectorAll('#pad button, #commands button')) {
    // A tap or click leaves the keyboard where it was, on the canvas.
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('click', () => send(Number(button.dataset.code)));
  }
  // L, the name and Enter, and the keyboard back on the canvas.
  function load(name) {
    send(76); // L
    type(name);
    send(13);
    canvas.focus();
  }
  // L and the name, or why the name cannot be typed at the prompt (shown:
  // the name as it is safe to show).
  function loadchecked(name, shown) {
    const why = untypable(name);
    if (why !== null) status.say('cannot load ' + shown + ': ' + why);
    else load(name);
  }
  const form = document.getElementById('loadform');
  const input = document.getElementById('loadname');
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    // An empty name would only clear the screen for a load that never comes.
    if (input.value === '') {
      status.say('type the name of a field to load it');
      input.focus();
      return;
    }
    loadchecked(input.value, input.value);
  });
  return {
    attach(run) {
      program = run;
    },
    press(codes) {
      for (const code of codes) send(code);
    },
    load,
    loadchecked
  };
}

// The page's own controls: every button hands the program exactly the key
// code its key would, through the program's own key queue, and the load
// field types "L", the name and Enter as the keyboard would.

// Starts the buttons and the load field; returns attach(run), which points
// them at a run of the program (Emscripten's module object).
export function startcontrols(canvas) {
  let program = null;

  function send(code) {
    if (program !== null && typeof program._webpadkey === 'function') program._webpadkey(code);
  }

  // Characters as the keyboard gives them: Latin-1 codes, the rest left out.
  function type(text) {
    for (const ch of text) {
      const code = ch.codePointAt(0);
      if (code >= 32 && code <= 255 && code !== 127) send(code);
    }
  }

  for (const button of document.querySelectorAll('#pad button, #commands button')) {
    // A tap or click leaves the keyboard where it was, on the canvas.
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('click', () => send(Number(button.dataset.code)));
  }
  const form = document.getElementById('loadform');
  const input = document.getElementById('loadname');
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    send(76); // L
    type(input.value);
    send(13);
    canvas.focus();
  });
  // Keys typed into the page's own fields, and Enter or space on its
  // buttons, are the page's: the program does not see them.
  window.addEventListener('keydown', (event) => {
    const t = event.target;
    if (t instanceof HTMLInputElement || t instanceof HTMLSelectElement || t instanceof HTMLTextAreaElement) {
      event.stopImmediatePropagation();
    } else if (t instanceof HTMLButtonElement && (event.key === 'Enter' || event.key === ' ')) {
      event.stopImmediatePropagation();
    }
  }, true);

  return {
    attach(run) {
      program = run;
    },
  };
}

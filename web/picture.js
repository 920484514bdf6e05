// "save picture": the screen downloaded as the program's own PNG, the very
// bytes a screenshot of it would be (SWINGBY_SCREENSHOT), made by the
// program's encoder rather than the canvas's.

export function startpicture(status) {
  const button = document.getElementById('picture');
  let program = null;
  let name = 'swingby.png';

  button.addEventListener('mousedown', (event) => event.preventDefault()); // the keyboard stays on the canvas
  button.addEventListener('click', () => {
    if (program === null || typeof program._webpicture !== 'function') return;
    const length = program._webpicture();
    if (length < 0) {
      status.say('cannot make the picture');
      return;
    }
    const at = program._webpicturebytes();
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([program.HEAPU8.slice(at, at + length)], {type: 'image/png'}));
    link.download = name;
    link.click();
    // The download has its bytes by then.
    setTimeout(() => URL.revokeObjectURL(link.href), 30000);
    status.say('saved the picture as ' + name);
  });

  return {
    // The run whose screen it saves (after its end too, as the screen
    // stays), and its seed, which names the file.
    attach(run, seed) {
      program = run;
      name = 'swingby-' + seed + '.png';
    }
  };
}

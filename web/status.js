// The status line: what happened, in words, for people (screen readers read
// it out: it is aria-live).  Nothing on the page reads it back.

export function statusline(element) {
  return {
    say(text) {
      element.textContent = text;
    },
    // A button after the words, such as "undo" after a delete.
    offer(label, act) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = label;
      button.addEventListener('click', act);
      element.appendChild(button);
    },
  };
}

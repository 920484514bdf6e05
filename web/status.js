// The status line: what happened, in words, for people (screen readers read
// it out: it is aria-live).  Nothing on the page reads it back.

// offered: the button beside the line for an offer such as "undo".
export function statusline(element, offered) {
  let extra = []; // said with the line now and with the next one

  function show(text) {
    element.textContent = [text, ...extra].join('; ');
  }
  let now = element.textContent;
  let said = 0; // how many times the line has been said anew
  let when = -Infinity; // and when it last was
  return {
    // Returns a token for withdraw.  Passing words (such as "running")
    // may be said over at once; others are given a few seconds.
    say(text, passing = false) {
      now = text;
      show(text);
      extra = [];
      if (text !== '' && !passing) when = performance.now();
      return ++said;
    },
    // The token of what the line says now, and how long ago it last said
    // words that were not passing.
    current() {
      return said;
    },
    age() {
      return performance.now() - when;
    },
    // Clears the words said with token, unless others have come since.
    withdraw(token) {
      if (token === said) this.say('', true);
    },
    // Words that belong with what the line says now and with what it says
    // next, such as where a link's field was stored, before the program
    // says it loaded it.
    follow(text) {
      extra.push(text);
      show(now);
      when = performance.now();
    },
    // Words added to what the line says now.
    add(text) {
      show(now + '; ' + text);
      when = performance.now();
    },
    // A button beside the words, such as "undo" after a delete: it stays
    // while other words come (a relaunch's, a save's), until it is used or
    // the next file action ends it (endoffer).
    offer(label, act) {
      offered.textContent = label;
      offered.onclick = () => {
        this.endoffer();
        act();
      };
      offered.hidden = false;
    },
    endoffer() {
      offered.hidden = true;
      offered.onclick = null;
    }
  };
}

// The gallery: the fields that come with the program, in its file system's
// /gallery (where L finds a name the page's files do not have), a button
// each that loads it as L and its name would, with what it does from
// /gallery.tsv (name, the steps of its picture, what it does; tab-separated).

const folder = '/gallery';

function described(FS) {
  const words = new Map();
  let text = '';
  try {
    text = new TextDecoder().decode(FS.readFile(folder + '.tsv'));
  } catch (e) {
    return words;
  }
  for (const line of text.split('\n')) {
    if (line.startsWith('#') || line.trim() === '') continue;
    const [name, , what] = line.split('\t');
    words.set(name, what || '');
  }
  return words;
}

// load(name) types L, the name and Enter.  Returns show(FS), which makes
// the buttons from the first run's file system.
export function startgallery(load) {
  const group = document.getElementById('gallery');
  let shown = false;
  return {
    folder,
    show(FS) {
      if (shown) return;
      shown = true;
      let files = [];
      try {
        files = FS.readdir(folder).filter((n) => n.endsWith('.field'));
      } catch (e) {
        return;
      }
      const words = described(FS);
      // The described ones in their order, then any others by name.
      const order = [...words.keys()]
        .filter((n) => files.includes(n + '.field'))
        .concat(
          files
            .map((f) => f.slice(0, -'.field'.length))
            .filter((n) => !words.has(n))
            .sort()
        );
      for (const name of order) {
        const button = document.createElement('button');
        button.type = 'button';
        const what = words.get(name);
        button.textContent = name;
        if (what) {
          const span = document.createElement('span');
          span.textContent = what;
          button.appendChild(span);
        }
        button.setAttribute('aria-label', 'Load ' + name + (what ? ': ' + what : ''));
        button.addEventListener('mousedown', (event) => event.preventDefault());
        button.addEventListener('click', () => load(name + '.field'));
        group.appendChild(button);
      }
    }
  };
}

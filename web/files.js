// The field files of the page: kept in the browser's storage (storage.js),
// copied into each run's file system before it starts, listed with a
// download link, a share link and a delete (with undo) each, added by
// dropping them on the page, and kept in step with the other tabs.

import {fieldproblem} from './fieldrules.js';
import * as store from './storage.js';

const folder = '/fields';

// A name the program's folder can hold as one file.
export function plainname(name) {
  return name.length > 0 && name.length < 160 && name !== '.' && name !== '..' && !name.includes('/');
}

function base64url(bytes) {
  return btoa(String.fromCharCode(...bytes)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

export function frombase64url(text) {
  const plain = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(plain, (c) => c.charCodeAt(0));
}

export function startfiles(status) {
  const fileslist = document.getElementById('files');
  const names = document.getElementById('savednames');
  let FS = null; // the file system of the current run

  function button(label, name, act) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = label;
    b.setAttribute('aria-label', name);
    b.addEventListener('click', act);
    return b;
  }

  function share(name, bytes) {
    const url = new URL(window.location.href);
    url.search = '?field=' + base64url(bytes) + '&name=' + encodeURIComponent(name);
    const done = () => status.say('copied a link to ' + name);
    if (navigator.clipboard) navigator.clipboard.writeText(url.href).then(done, () => status.say(url.href));
    else status.say(url.href);
  }

  function list() {
    if (FS === null) return;
    fileslist.textContent = '';
    names.textContent = '';
    for (const name of FS.readdir(folder).sort()) {
      const path = folder + '/' + name;
      if (name.startsWith('.') || !FS.isFile(FS.stat(path).mode)) continue;
      const bytes = FS.readFile(path);
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.textContent = name;
      link.download = name;
      link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
      item.append(link, button('link', 'Copy a link to ' + name, () => share(name, bytes)),
                  button('delete', 'Delete ' + name, () => remove(name, bytes)));
      fileslist.appendChild(item);
      const option = document.createElement('option');
      option.value = name;
      names.appendChild(option);
    }
  }

  // Deleted on the user's word, with a way back for a while.
  function remove(name, bytes) {
    FS.unlink(folder + '/' + name);
    store.remove(name);
    list();
    status.say('deleted ' + name + ' ');
    status.offer('undo', () => {
      FS.writeFile(folder + '/' + name, bytes);
      store.put(name, bytes).then(() => { list(); status.say('kept ' + name); });
    });
  }

  // Stores bytes under name, or the name storage gives them; resolves to it.
  function keep(name, bytes) {
    return store.put(name, bytes).then((stored) => {
      if (stored !== name) FS.writeFile(folder + '/' + stored, bytes);
      list();
      return stored;
    });
  }

  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    for (const file of event.dataTransfer.files) {
      if (!plainname(file.name)) {
        status.say('cannot store ' + file.name + ': a name may not hold "/" or be "." or ".."');
        continue;
      }
      file.arrayBuffer().then((buffer) => {
        const bytes = new Uint8Array(buffer);
        const problem = fieldproblem(bytes);
        if (problem !== null) {
          status.say('cannot store ' + file.name + ': ' + problem);
          return;
        }
        FS.writeFile(folder + '/' + file.name, bytes);
        keep(file.name, bytes).then((stored) => status.say('stored ' + stored));
      });
    }
  });

  // Another tab's saves and deletes, to list and to load.
  store.watch((name, bytes) => {
    if (FS === null) return;
    if (bytes === null) {
      try { FS.unlink(folder + '/' + name); } catch (e) { /* not here */ }
    } else {
      FS.writeFile(folder + '/' + name, bytes);
    }
    list();
  });

  return {
    folder,
    // Before a run starts: its folder filled with every stored file.
    fill(fs) {
      FS = fs;
      FS.mkdir(folder);
      FS.chdir(folder);
      return store.all().then((files) => {
        for (const [name, bytes] of files) FS.writeFile(folder + '/' + name, bytes);
      }, (error) => status.say('the browser keeps no files for this page: ' + error));
    },
    // A field from a link: stored under name when it is a field; resolves to
    // the name the program is to load (a bad one from a hidden file, so the
    // program says what is wrong with it).
    shared(name, bytes) {
      if (fieldproblem(bytes) !== null) {
        FS.writeFile(folder + '/.shared', bytes);
        return '.shared';
      }
      FS.writeFile(folder + '/' + name, bytes);
      store.put(name, bytes);
      return name;
    },
    // A save of the program's reaches the storage at once.
    saved(name) {
      const bytes = FS.readFile(folder + '/' + name);
      keep(name, bytes).then((stored) => {
        if (stored !== name) status.say('saved ' + name + ', kept as ' + stored + ': another tab saved ' + name + ' too');
      }, (error) => status.say('cannot keep ' + name + ' in the browser: ' + error));
    },
    list,
  };
}

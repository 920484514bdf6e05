// The field files of the page: kept in the browser's storage (storage.js),
// copied into each run's file system before it starts, listed (filelist.js)
// and deleted on the user's word with undo, added by
// dropping them on the page or picking them, and kept in step with the
// other tabs.
//
// A file from a link or a drop never replaces one of other bytes: it is
// stored under the first free name, name-2, name-3, ..., and the status
// line says so.  Where the browser keeps nothing, the files live in the
// page's own file system until it closes.

import {startfilelist} from './filelist.js';
import {nameproblem, same} from './names.js';
import * as store from './storage.js';

const folder = '/fields';
const fieldfilemost = 126; // the bytes the program's check reads at most: 6 + 6 x 20

export function startfiles(status, load) {
  let program = null; // the current run
  let FS = null; // its file system
  let current = null; // the name of the field it loaded last
  let kept = true; // whether the browser keeps the files
  // Said while the browser keeps nothing, beside the status line.
  const unkept = document.getElementById('unkept');
  const shown = startfilelist(status, remove, load);

  function write(name, bytes) {
    FS.writeFile(folder + '/' + name, bytes);
  }
  function unlink(name) {
    try {
      FS.unlink(folder + '/' + name);
    } catch (e) {
      /* not here */
    }
  }

  // What is wrong with bytes as a field file, in the program's own words
  // and by its own rules, or null.
  function problem(bytes) {
    const part = bytes.subarray(0, fieldfilemost);
    const at = program._malloc(Math.max(1, part.length));
    program.HEAPU8.set(part, at);
    const why = program._fieldfileproblem(at, bytes.length);
    program._free(at);
    return why === 0 ? null : program.UTF8ToString(why);
  }

  function here(name) {
    try {
      return FS.readFile(folder + '/' + name);
    } catch (e) {
      return null;
    }
  }

  // A name as the program shows it, its control and bidirectional
  // characters escaped, so that it can neither break a line nor turn round.
  function shownname(name) {
    const bytes = new TextEncoder().encode(name);
    const at = program._malloc(bytes.length + 1);
    program.HEAPU8.set(bytes, at);
    program.HEAPU8[at + bytes.length] = 0;
    const out = program.UTF8ToString(program._webprintable(at));
    program._free(at);
    return out;
  }

  function list() {
    if (FS === null) return;
    const files = [];
    for (const name of FS.readdir(folder).sort()) {
      const path = folder + '/' + name;
      if (!name.startsWith('.') && FS.isFile(FS.stat(path).mode))
        files.push([name, FS.readFile(path), shownname(name)]);
    }
    shown.show(files, current);
  }

  // Deleted on the user's word, with a way back for a while.  The keyboard
  // goes on to the next file in the list (or the load box, when none is left).
  function remove(name, bytes, index) {
    unlink(name);
    if (kept) store.remove(name).catch(() => {});
    list();
    status.say('deleted ' + shownname(name) + ' ');
    status.offer('undo', () => {
      write(name, bytes);
      list();
      status.say('kept ' + shownname(name));
      shown.focuson(name);
      if (kept) store.put(name, bytes).then(list, () => {});
    });
    shown.focusafter(index);
  }

  // The first name of name's series, in this file system, that is free or
  // already holds these bytes.
  function freehere(name, bytes) {
    for (let n = 1; ; n++) {
      const has = here(store.candidate(name, n));
      if (has === null || same(has, bytes)) return store.candidate(name, n);
    }
  }

  // Stores a file from elsewhere (a link, a drop) under name or the first
  // free one; resolves to the name.
  function add(name, bytes) {
    status.endoffer();
    const stored = kept
      ? store.add(name, bytes).catch(() => freehere(name, bytes))
      : Promise.resolve(freehere(name, bytes));
    return stored.then((as) => {
      write(as, bytes);
      list();
      return as;
    });
  }

  // Files dropped on the page or picked with its file button.
  function addfiles(picked) {
    if (FS === null) return;
    for (const file of picked) {
      const bad = nameproblem(file.name);
      if (bad !== null) {
        status.say('cannot store ' + file.name + ': ' + bad);
        continue;
      }
      file.arrayBuffer().then((buffer) => {
        const bytes = new Uint8Array(buffer);
        const why = problem(bytes);
        if (why !== null) {
          status.say('cannot store ' + file.name + ': ' + why);
          return;
        }
        add(file.name, bytes).then((stored) =>
          status.say(
            stored === file.name
              ? 'stored ' + stored
              : 'stored ' + file.name + ' as ' + stored + ', since ' + file.name + ' holds another field'
          )
        );
      });
    }
  }
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    addfiles(event.dataTransfer.files);
  });
  const picker = document.getElementById('pickfile');
  picker.addEventListener('change', () => {
    addfiles([...picker.files]);
    picker.value = '';
  });

  // Another tab's saves and deletes, to list and to load.
  store.watch((name, bytes) => {
    if (FS === null) return;
    if (bytes === null) unlink(name);
    else write(name, bytes);
    list();
  });

  return {
    folder,
    // Before a run starts: its folder filled with every stored file (or,
    // where the browser keeps none, with those of the run before).
    // Resolves to null; where the browser keeps none, a line beside the
    // status line says so for as long as that lasts.
    fill(run) {
      const before =
        FS === null
          ? []
          : FS.readdir(folder)
              .filter((n) => !n.startsWith('.') && here(n) !== null)
              .map((n) => [n, here(n)]);
      program = run;
      FS = run.FS;
      FS.mkdir(folder);
      FS.chdir(folder);
      return store.all().then(
        (files) => {
          kept = true;
          unkept.hidden = true;
          for (const [name, bytes] of files) write(name, bytes);
          return null;
        },
        (error) => {
          kept = false;
          for (const [name, bytes] of before) write(name, bytes);
          // The reason is for the console; the page says it in words.
          console.warn("the browser's storage:", error);
          unkept.hidden = false;
          return null;
        }
      );
    },
    // A field from a link: stored under name, or the first free name, when
    // it is a field; resolves to the name the program is to load (null when
    // it is none) and the words to say with what the program says of it.
    shared(name, bytes) {
      const why = problem(bytes);
      if (why !== null) return Promise.resolve([null, 'cannot load ' + name + ': ' + why]);
      return add(name, bytes).then((stored) => [
        stored,
        stored === name
          ? null
          : "the link's " + name + ' is kept as ' + stored + ', since ' + name + ' holds another field'
      ]);
    },
    // The run read this field.
    loaded(name) {
      status.endoffer();
      current = name;
      list();
    },
    // The run wrote this file (a save, or the earlier file a save kept): it
    // reaches the storage at once.  Where another running tab has just saved
    // the same name, the save is kept under the next free one, and this
    // tab's file of that name goes back to the other tab's, so the list, the
    // links and L all agree with the storage.
    written(name) {
      status.endoffer();
      const bytes = here(name);
      if (bytes === null) return;
      list();
      if (!kept) {
        // Said with the program's words for the save, which come next.
        status.follow(name + ' is kept only until this tab is closed');
        return;
      }
      const backup = /\.~[0-9]+~$/.exec(name);
      const saved = backup === null ? undefined : name.slice(0, backup.index);
      store.put(name, bytes, saved).then(
        (stored) => {
          if (stored === name) return;
          if (backup !== null) {
            // The earlier file is kept already: no second copy of it.
            unlink(name);
            list();
            status.say(
              'saved ' + shownname(saved) + ' (the earlier one is kept already as ' + shownname(stored) + ')'
            );
            return;
          }
          write(stored, bytes);
          store.get(name).then((theirs) => {
            if (theirs !== null) write(name, theirs);
            list();
          });
          status.say('saved ' + name + ', kept as ' + stored + ': another tab saved ' + name + ' too');
        },
        (error) => status.say('cannot keep ' + name + ' in the browser: ' + error)
      );
    },
    list
  };
}

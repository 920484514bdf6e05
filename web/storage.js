// The page's files in the browser's storage (IndexedDB): the fields and the
// flights, each kind a shelf of its own, one record a file, shared by every
// tab of the page.  A tab writes only the files it saves
// itself and tells the other tabs at once (BroadcastChannel); nothing is
// ever written back wholesale, so no tab can delete another tab's files.
//
// A file that another tab, running now, has saved under the same name is
// not replaced: the save is kept beside it as "name-2" (then -3, ...).  A
// file from elsewhere (a link, a drop) never replaces a stored one of other
// bytes: it takes the first free name of that series.
//
// Where the browser keeps nothing for the page (storage blocked by its
// settings, a SecurityError, a database that does not answer), every call
// fails with the reason, and the page runs on without stored files.
import {same} from './names.js';
import {importolder} from './olderstorage.js';

const tab = Math.random().toString(36).slice(2) + Date.now().toString(36);
const started = Date.now();
let database = null;

function request(r) {
  return new Promise(function (resolve, reject) {
    r.onsuccess = function () {
      resolve(r.result);
    };
    r.onerror = function () {
      reject(r.error);
    };
  });
}

// A database that neither opens nor fails (blocked by another tab's
// upgrade, or a browser that never answers) fails after this long.
const patience = 4000;
let opening = null;

function open() {
  if (database !== null) return Promise.resolve(database);
  if (opening !== null) return opening;
  opening = new Promise(function (resolve, reject) {
    const timer = setTimeout(function () {
      reject(new Error("the browser's storage did not answer"));
    }, patience);
    let r;
    try {
      r = indexedDB.open('swingby', 2); // 2: the flights' shelf
    } catch (error) {
      clearTimeout(timer);
      reject(error);
      return;
    }
    r.onupgradeneeded = function () {
      for (const kind of ['fields', 'flights'])
        if (!r.result.objectStoreNames.contains(kind)) r.result.createObjectStore(kind);
    };
    request(r)
      .then(function (db) {
        // A newer page in another tab asks for the database: let it have it,
        // and open it again at the next call.
        db.onversionchange = function () {
          db.close();
          database = null;
          opening = null;
        };
        // The database is handed out only once the earlier files are in it,
        // so that no caller reads the fields before they are.
        return importolder(() => db.transaction('fields', 'readwrite').objectStore('fields')).then(() => db);
      })
      .then(
        function (db) {
          clearTimeout(timer);
          database = db;
          resolve(db);
        },
        function (error) {
          clearTimeout(timer);
          reject(error);
        }
      );
  });
  opening.catch(function () {
    opening = null;
  });
  return opening;
}

// The names a file from elsewhere may take, in turn: name, name-2, ...
export function candidate(name, n) {
  return n === 1 ? name : name + '-' + n;
}

// One kind of file: 'fields' or 'flights'.
function shelf(kind) {
  // A browser that keeps nothing for the page may refuse the channel too
  // (Firefox with every cookie blocked throws a SecurityError): the page
  // runs on without it.
  let channel = null;
  try {
    if (typeof BroadcastChannel === 'function') channel = new BroadcastChannel('swingby-' + kind);
  } catch (error) {
    channel = null;
  }

  function store(mode) {
    return database.transaction(kind, mode).objectStore(kind);
  }

  // Every stored file: [[name, bytes], ...].
  function all() {
    return open().then(function () {
      return new Promise(function (resolve, reject) {
        const files = [];
        const cursor = store('readonly').openCursor();
        cursor.onsuccess = function () {
          const c = cursor.result;
          if (!c) {
            resolve(files);
            return;
          }
          files.push([c.key, new Uint8Array(c.value.bytes)]);
          c.continue();
        };
        cursor.onerror = function () {
          reject(cursor.error);
        };
      });
    });
  }

  function get(name) {
    return open()
      .then(function () {
        return request(store('readonly').get(name));
      })
      .then(function (record) {
        return record === undefined ? null : new Uint8Array(record.bytes);
      });
  }

  // Keeps a file this tab saved; resolves to the name it is stored under.
  // A backup of the file saved as original that holds the bytes of a file
  // stored already is not stored again: it resolves to that file's name.
  // Tabs that save at once each back up the file that the first of them
  // saved.  The stored original counts only where this save is not to
  // replace it (another running tab's).
  function put(name, bytes, original) {
    return open().then(function () {
      return new Promise(function (resolve, reject) {
        const s = store('readwrite');
        let stored = name;
        let n = 1;
        function held() {
          const cursor = s.openCursor();
          cursor.onsuccess = function () {
            const c = cursor.result;
            if (!c) {
              attempt();
            } else if (
              same(new Uint8Array(c.value.bytes), bytes) &&
              (c.key !== original || (c.value.tab !== tab && c.value.time >= started))
            ) {
              stored = c.key;
            } else {
              c.continue();
            }
          };
        }
        function attempt() {
          s.get(stored).onsuccess = function (event) {
            const record = event.target.result;
            if (record !== undefined && record.tab !== tab && record.time >= started) {
              n++;
              stored = candidate(name, n);
              attempt();
              return;
            }
            s.put({bytes: bytes, tab: tab, time: Date.now()}, stored);
            written = true;
          };
        }
        let written = false;
        if (original !== undefined) held();
        else attempt();
        s.transaction.oncomplete = function () {
          if (written && channel) channel.postMessage({name: stored});
          resolve(stored);
        };
        s.transaction.onerror = function () {
          reject(s.transaction.error);
        };
      });
    });
  }

  // Keeps a file that comes from elsewhere under name, or, where name holds
  // other bytes, under the first free name of candidate's series (a name
  // already holding these bytes will do); resolves to the name.
  function add(name, bytes) {
    return open().then(function () {
      return new Promise(function (resolve, reject) {
        const s = store('readwrite');
        let n = 1;
        let written = false;
        function attempt() {
          s.get(candidate(name, n)).onsuccess = function (event) {
            const record = event.target.result;
            if (record !== undefined && same(new Uint8Array(record.bytes), bytes)) return;
            if (record !== undefined) {
              n++;
              attempt();
              return;
            }
            s.put({bytes: bytes, tab: tab, time: Date.now()}, candidate(name, n));
            written = true;
          };
        }
        attempt();
        s.transaction.oncomplete = function () {
          if (written && channel) channel.postMessage({name: candidate(name, n)});
          resolve(candidate(name, n));
        };
        s.transaction.onerror = function () {
          reject(s.transaction.error);
        };
      });
    });
  }

  // Deletes a file on the user's word, in every tab.
  function remove(name) {
    return open().then(function () {
      return new Promise(function (resolve, reject) {
        const s = store('readwrite');
        s.delete(name);
        s.transaction.oncomplete = function () {
          if (channel) channel.postMessage({name: name, removed: true});
          resolve();
        };
        s.transaction.onerror = function () {
          reject(s.transaction.error);
        };
      });
    });
  }

  // changed(name, bytes or null) for every file another tab saves or deletes.
  function watch(changed) {
    if (!channel) return;
    channel.onmessage = function (event) {
      const name = event.data && event.data.name;
      if (typeof name !== 'string') return;
      if (event.data.removed) changed(name, null);
      else
        get(name).then(function (bytes) {
          if (bytes) changed(name, bytes);
        });
    };
  }

  return {all, get, put, add, remove, watch};
}

// Every call of a shelf: all() resolves to [[name, bytes], ...], get(name)
// to the bytes or null, put(name, bytes, original) and add to the name a file
// is stored under.
export const {all, get, put, add, remove, watch} = shelf('fields');
export const flights = shelf('flights');

// Files that earlier versions of the page kept, through Emscripten's
// IDBFS, are taken over where the fields store (writable() gives it, in a
// transaction of its own) has none of that name; the old records are left
// as they are.
export function importolder(writable) {
  return new Promise(function (resolve) {
    let r;
    try {
      r = indexedDB.open('/fields');
    } catch (error) {
      resolve();
      return;
    }
    r.onupgradeneeded = function () {
      r.transaction.abort();
    };
    r.onerror = function () {
      resolve();
    };
    r.onsuccess = function () {
      const old = r.result;
      if (!old.objectStoreNames.contains('FILE_DATA')) {
        old.close();
        resolve();
        return;
      }
      const all = old.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
      const found = [];
      all.onsuccess = function () {
        const cursor = all.result;
        if (cursor) {
          const name = String(cursor.key).replace(/^\/fields\//, '');
          if (cursor.value && cursor.value.contents && !name.includes('/'))
            found.push([name, new Uint8Array(cursor.value.contents)]);
          cursor.continue();
          return;
        }
        old.close();
        const s = writable();
        for (const [name, bytes] of found) {
          s.get(name).onsuccess = function (event) {
            if (event.target.result === undefined) s.put({bytes: bytes, tab: 'earlier', time: 0}, name);
          };
        }
        s.transaction.oncomplete = function () {
          resolve();
        };
        s.transaction.onerror = function () {
          resolve();
        };
      };
      all.onerror = function () {
        old.close();
        resolve();
      };
    };
  });
}

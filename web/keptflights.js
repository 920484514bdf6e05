// The flights the page keeps in the browser's storage (storage.js), beside
// the fields and by the same rules: a run's flight never replaces another
// one (it takes the first free name, flight-2, flight-3, ...; the same
// bytes again are kept once), each is listed with a download link, a button
// that plays it and one that deletes it, with undo, and every tab's list
// follows the others'.  Where the browser keeps nothing, none is listed.

import {button} from './filelist.js';
import {flights as store} from './storage.js';

// play(bytes) replays a kept flight.
export function startkeptflights(status, play) {
  const list = document.getElementById('flightfiles');
  let links = [];

  function show() {
    return store.all().then(
      (files) => {
        for (const link of links) URL.revokeObjectURL(link);
        links = [];
        list.textContent = '';
        for (const [name, bytes] of files) {
          const item = document.createElement('li');
          const link = document.createElement('a');
          link.textContent = name;
          link.download = name + '.flight';
          link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/x-swingby-flight'}));
          links.push(link.href);
          item.append(
            link,
            button('play', 'Play ' + name, () => play(bytes)),
            button('delete', 'Delete ' + name, () => remove(name, bytes, [...list.children].indexOf(item)))
          );
          list.appendChild(item);
        }
      },
      () => {}
    );
  }

  function remove(name, bytes, index) {
    store
      .remove(name)
      .then(show)
      .then(
        () => {
          status.say('deleted ' + name + ' ');
          status.offer('undo', () =>
            store.put(name, bytes).then((as) => {
              status.say('kept ' + as);
              return show();
            })
          );
          const rest = list.children;
          const next = rest.length === 0 ? null : rest[Math.min(index, rest.length - 1)].querySelector('a');
          if (next) next.focus();
        },
        (error) => status.say('cannot delete ' + name + ': ' + error)
      );
  }

  store.watch(show);
  show();

  return {
    // A run's flight, kept under the first free name of the series.
    keep(bytes) {
      return store.add('flight', bytes).then(show, () => {});
    }
  };
}

// The list of saved fields: each with a download link, a button that loads
// it, one that copies a link to it and a delete button, and each a choice
// of the load box.  Names are shown as the program shows them (escaped).
// Blob links of an earlier list are released with it.

import {base64url} from './names.js';

// A button named for what it does to which file.
export function button(label, name, act) {
  const b = document.createElement('button');
  b.type = 'button';
  b.textContent = label;
  b.setAttribute('aria-label', name);
  b.addEventListener('click', act);
  return b;
}

// remove(name, bytes) deletes a file on the user's word, load(name, shown)
// loads one; returns show(files, current), which lists [[name, bytes,
// shown], ...] with current
// marked as the field loaded last, and focusafter(index), which puts the
// keyboard on the file that took that place (or on the load box).
export function startfilelist(status, remove, load) {
  const fileslist = document.getElementById('files');
  const names = document.getElementById('savednames');
  let links = [];

  function share(name, bytes, shown) {
    const url = new URL(window.location.href);
    url.search = '?field=' + base64url(bytes) + '&name=' + encodeURIComponent(name);
    url.hash = '';
    const done = () => status.say('copied a link to ' + shown);
    if (navigator.clipboard) navigator.clipboard.writeText(url.href).then(done, () => status.say(url.href));
    else status.say(url.href);
  }

  function show(files, current) {
    // The keyboard stays on a file's link when the list is drawn again.
    const was = fileslist.contains(document.activeElement) ? document.activeElement.download : undefined;
    for (const link of links) URL.revokeObjectURL(link);
    links = [];
    fileslist.textContent = '';
    names.textContent = '';
    for (const [name, bytes, shown] of files) {
      const item = document.createElement('li');
      if (name === current) item.setAttribute('aria-current', 'true');
      const link = document.createElement('a');
      link.textContent = shown;
      link.download = name;
      link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
      links.push(link.href);
      item.append(
        link,
        button('load', 'Load ' + shown, () => load(name, shown)),
        button('link', 'Copy a link to ' + shown, () => share(name, bytes, shown)),
        button('delete', 'Delete ' + shown, () => remove(name, bytes, [...fileslist.children].indexOf(item)))
      );
      fileslist.appendChild(item);
      const option = document.createElement('option');
      option.value = name;
      option.label = shown;
      names.appendChild(option);
    }
    if (was !== undefined) focuson(was);
  }

  function focusafter(index) {
    const rest = fileslist.children;
    const next = rest.length === 0 ? null : rest[Math.min(index, rest.length - 1)].querySelector('a');
    (next || document.getElementById('loadname')).focus();
  }

  // The keyboard on a file's link, as after an undo brings it back.
  function focuson(name) {
    const link = [...fileslist.querySelectorAll('a')].find((a) => a.download === name);
    if (link) link.focus();
  }

  return {show, focusafter, focuson};
}

// Names and bytes as the page passes them on: a stored file's name, a
// name in the program's environment, a file's bytes in an address, and
// whether two files hold the same bytes.

// What is wrong with name as a stored file's, or null.  Hidden names are
// the page's own (and the list leaves them out).
export function nameproblem(name) {
  if (name.length === 0) return 'a name has at least one character';
  if (name.includes('/')) return 'a name may not hold "/"';
  if (name.includes('\0')) return 'a name may not hold a NUL character';
  if (name.startsWith('.')) return 'a name may not begin with "."';
  if (new TextEncoder().encode(name).length > 159) return 'a name is at most 159 bytes';
  return null;
}

// name as the program's environment takes it: its UTF-8 bytes, one
// character each, since Emscripten writes a setting's characters as bytes.
export function utf8bytes(name) {
  return String.fromCharCode(...new TextEncoder().encode(name));
}

export function base64url(bytes) {
  return btoa(String.fromCharCode(...bytes))
    .replace(/\+/g, '-')
    .replace(/\//g, '_')
    .replace(/=+$/, '');
}

export function frombase64url(text) {
  const plain = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(plain, (c) => c.charCodeAt(0));
}

// Whether two files' bytes (arrays of them) are the same.
export function same(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

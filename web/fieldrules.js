// What is wrong with a field file's bytes, in the program's words, or null.
export function fieldproblem(bytes) {
  if (bytes.length < 6) return 'it is ' + bytes.length + ' bytes long; a field file has at least 6';
  const count = (bytes[4] | (bytes[5] << 8)) << 16 >> 16;
  if (count > 20) return 'it claims ' + count + ' planets; a field holds at most 20';
  const need = count > 0 ? 6 + 6 * count : 6;
  if (bytes.length < need)
    return 'it is cut short: ' + bytes.length + ' bytes, where ' + count + ' planets take ' + need;
  return null;
}

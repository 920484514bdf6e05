"""The symbolic icon as GTK draws it for a theme, in a dark and in a light
colour: in that colour alone, and the very shapes of the drawing (a stroke
that GTK filled would show as a blob).  Exit status 77 where GTK 3's
introspection (python3-gi, gir1.2-gtk-3.0) is not installed.
    symbolic.py ICON.svg"""
import sys

try:
    import gi

    gi.require_version("Gtk", "3.0")
    gi.require_version("Gdk", "3.0")
    from gi.repository import Gdk, GdkPixbuf, Gio, Gtk
except (ImportError, ValueError) as e:
    print("SKIP: no GTK 3 introspection (python3-gi, gir1.2-gtk-3.0):", e)
    sys.exit(77)

path = sys.argv[1]
failures = []
theme = Gtk.IconTheme.new()
icon = Gio.FileIcon.new(Gio.File.new_for_path(path))


def pixels(pixbuf):
    data = pixbuf.get_pixels()
    stride, n = pixbuf.get_rowstride(), pixbuf.get_n_channels()
    return [
        tuple(data[y * stride + x * n : y * stride + x * n + 4])
        for y in range(pixbuf.get_height())
        for x in range(pixbuf.get_width())
    ]


for size in (16, 32, 64):
    plain = pixels(GdkPixbuf.Pixbuf.new_from_file_at_size(path, size, size))
    for name, colour in (("dark", "#2e3436"), ("light", "#eeeeec")):
        rgba = Gdk.RGBA()
        rgba.parse(colour)
        want = tuple(round(c * 255) for c in (rgba.red, rgba.green, rgba.blue))
        info = theme.lookup_by_gicon(icon, size, Gtk.IconLookupFlags.FORCE_SIZE)
        pixbuf, symbolic = info.load_symbolic(rgba, None, None, None)
        where = "%d px, %s" % (size, name)
        if not symbolic:
            failures.append(where + ": GTK does not take it as symbolic")
        drawn = pixels(pixbuf)
        if len(drawn) != len(plain):
            failures.append(where + ": drawn at another size")
            continue
        # Edge pixels of little alpha carry rounding of their own.
        off = [p for p in drawn if p[3] >= 128 and max(abs(p[i] - want[i]) for i in range(3)) > 3]
        if off:
            failures.append(where + ": %d pixels not in the theme's colour, such as %s" % (len(off), off[0]))
        coverage = sum(p[3] for p in drawn) / (255 * len(drawn))
        expected = sum(p[3] for p in plain) / (255 * len(plain))
        differ = sum(abs(a[3] - b[3]) for a, b in zip(drawn, plain)) / (255 * len(drawn))
        if differ > 0.01 or abs(coverage - expected) > 0.01:
            failures.append(
                where
                + ": not the drawing's shapes (covers %.3f of the square, the drawing %.3f, apart by %.3f)"
                % (coverage, expected, differ)
            )
        if not 0.1 < coverage < 0.5:
            failures.append(where + ": covers %.3f of the square" % coverage)

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)

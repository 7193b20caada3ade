#!/bin/sh
# Builds the application icons in icons/ from icons/quorvel_entry.svg.
# The build does not run this; the generated files are kept in the repository.
# Needs rsvg-convert (librsvg2-bin), icotool (icoutils) and png2icns (icnsutils).
set -eu
cd "$(dirname "$0")/icons"

for tool in rsvg-convert icotool png2icns; do
    command -v "$tool" >/dev/null || { echo "make-app-icons: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for size in 16 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" quorvel_entry.svg -o "$work/$size.png"
done

cp "$work/128.png" quorvel_entry_128.png

# The 256 px entry is stored as PNG, as Windows expects for that size; the rest as bitmaps.
icotool -c -o quorvel_entry.ico "$work/16.png" "$work/24.png" "$work/32.png" "$work/48.png" \
    "$work/64.png" "$work/128.png" -r "$work/256.png"

# Writes a number as four big-endian bytes.
be32() {
    for shift in 24 16 8 0; do
        printf '%b' "\\0$(printf %03o $(($1 >> shift & 255)))"
    done
}

# png2icns writes its 256 px entry as JPEG 2000, which Qt cannot read, so it only gets
# the sizes with run-length entries and the 256 px entry (ic08) is added here as PNG.
png2icns "$work/legacy.icns" "$work/16.png" "$work/32.png" "$work/48.png" "$work/128.png" >/dev/null
tail -c +9 "$work/legacy.icns" >"$work/entries"
{
    printf ic08
    be32 $((8 + $(wc -c <"$work/256.png")))
    cat "$work/256.png"
} >>"$work/entries"
{
    printf icns
    be32 $((8 + $(wc -c <"$work/entries")))
    cat "$work/entries"
} >quorvel.icns

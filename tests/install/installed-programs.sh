#!/bin/sh
# Installs the build into a new prefix and runs each installed program from an empty folder,
# with nothing of the source or build tree on its way.
#   installed-programs.sh CMAKE BUILD_DIR MODULE DISK
set -eu
cmake=$1 build=$2 module=$3 disk=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cmake" --install "$build" --prefix "$work/prefix" >/dev/null

for file in bin/c64show bin/c64emu bin/vexoxm bin/d64 \
            share/man/man1/c64show.1 share/man/man1/c64emu.1 share/man/man1/vexoxm.1 share/man/man1/d64.1 \
            share/applications/c64show.desktop share/applications/c64emu.desktop \
            share/mime/packages/c64emu.xml share/icons/hicolor/scalable/apps/c64show.svg \
            share/doc/c64show/README.md; do
  [ -s "$work/prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
grep -q '^MimeType=.*application/x-d64' "$work/prefix/share/applications/c64emu.desktop"

mkdir "$work/elsewhere"
cd "$work/elsewhere"
cp "$module" song.xm
cp "$disk" disk.d64
PATH="$work/prefix/bin:/usr/bin:/bin"
export PATH
for program in c64show c64emu vexoxm d64; do
  "$program" --help > help.txt 2>&1 || { echo "$program --help failed"; cat help.txt; exit 1; }
  grep -qi "usage" help.txt || { echo "$program --help says no usage"; exit 1; }
done
vexoxm info song.xm > info.txt
grep -qi "channels" info.txt || { echo "vexoxm info:"; cat info.txt; exit 1; }
d64 list disk.d64 > list.txt
grep -q "BLOCKS FREE" list.txt || { echo "d64 list:"; cat list.txt; exit 1; }
echo "installed programs ran from $work/elsewhere"

#!/bin/sh
# Runs a command under an X server of its own: Xvfb picks a free display itself (-displayfd), so
# tests running side by side never share or fight over one. Mesa draws in software.
set -u
fifo_dir=$(mktemp -d) || exit 1
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo_dir/display" 2>"$fifo_dir/log" &
server=$!
i=0
while [ ! -s "$fifo_dir/display" ] && [ $i -lt 200 ]; do
  if ! kill -0 "$server" 2>/dev/null; then break; fi
  sleep 0.05
  i=$((i + 1))
done
if [ ! -s "$fifo_dir/display" ]; then
  echo "with-xvfb: Xvfb did not start" >&2
  cat "$fifo_dir/log" >&2
  kill "$server" 2>/dev/null
  rm -rf "$fifo_dir"
  exit 1
fi
DISPLAY=:$(head -n 1 "$fifo_dir/display")
export DISPLAY
export LIBGL_ALWAYS_SOFTWARE=1
"$@"
rc=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$fifo_dir"
exit $rc

#!/usr/bin/env bash
# The emulator program's CPU use at real time with the show's disk: c64emu (hidden, no display)
# in a directory of its own with the built ROMs, ALEA.D64, Frodo.fpr and sharedthing.dll; the
# show's keystroke script posted on the real clock lists the disk, loads and runs INTRO and
# starts the demo part at about 43 s; then the emulator's own CPU time (utime + stime from
# /proc/PID/stat of that very process) is read over the next SECONDS.
#   bench/c64emu/cpu-bench.sh [build-dir] [seconds]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-30}
src=$(cd "$(dirname "$0")/../.." && pwd)
root=$(mktemp -d /tmp/c64emu-bench-XXXXXX)
trap 'kill $emu 2>/dev/null || true; rm -rf "$root"' EXIT
mkdir -m 700 "$root/run"
cp "$build/roms/basic.bin" "$root/Basic ROM"
cp "$build/roms/kernal.bin" "$root/Kernal ROM"
cp "$build/roms/char.bin" "$root/Char ROM"
cp "$build/roms/1541.bin" "$root/1541 ROM"
cp "$build/resources/disk/ALEA.D64" "$root/"
cp "$src/resources/Frodo.fpr" "$root/"
cp "$build/sharedthing/sharedthing.dll" "$root/"
export C64SHOW_RUNTIME_DIR=$root/run
unset DISPLAY WAYLAND_DISPLAY
(cd "$root" && exec "$build/emulator/c64emu") 2> "$root/stderr" &
emu=$!
"$build/bench/c64emu/c64emu-replay" "$build/resources/events/events.dat"
sleep 2  # RETURN after SYS 4096 went at 42.7 s; the demo part is running
echo "measured process:    $emu $(readlink /proc/$emu/exe)"
ticks() { awk '{ print $14 + $15 }' /proc/$emu/stat; }
hz=$(getconf CLK_TCK)
t0=$(ticks); w0=$(date +%s.%N)
sleep "$seconds"
t1=$(ticks); w1=$(date +%s.%N)
awk -v t="$((t1 - t0))" -v hz="$hz" -v w0="$w0" -v w1="$w1" 'BEGIN {
  cpu = t / hz; wall = w1 - w0
  printf "emulator CPU time:   %.2f s over %.2f s\nshare of one core:   %.1f %%\n", cpu, wall, 100 * cpu / wall }'
echo "load average:        $(cut -d' ' -f1-3 /proc/loadavg)"

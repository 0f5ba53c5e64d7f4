#!/usr/bin/env bash
# Records the real show offscreen at 1024 x 768, 60 frames a second, for a fixed span and prints
# how fast that ran against real time, with the CPU time of the show and its emulator.
#   bench/show/record-bench.sh [build-dir] [seconds] [size]
set -euo pipefail
build=${1:-build}
seconds=${2:-30}
size=${3:-1024x768}
show=$build/main/c64show
[[ -x $show ]] || { echo "no $show: build it first" >&2; exit 1; }
root=$(mktemp -d /tmp/c64show-record-bench-XXXXXX)
trap 'rm -rf "$root"' EXIT
mkdir -m 700 "$root/tmp" "$root/run" "$root/data"
export TMPDIR=$root/tmp C64SHOW_RUNTIME_DIR=$root/run XDG_DATA_HOME=$root/data
start=$(date +%s.%N)
/usr/bin/time -f '%U %S' -o "$root/cpu" "$show" --record "$root/bench.webm" --size "$size" --fps 60 \
  --seconds "$seconds" 2> "$root/log"
end=$(date +%s.%N)
tail -n 1 "$root/log"
read -r user system < "$root/cpu"
awk -v s="$seconds" -v a="$start" -v b="$end" -v u="$user" -v y="$system" -v f="$(stat -c %s "$root/bench.webm")" \
  -v z="$size" 'BEGIN {
    w = b - a
    printf "recorded:            %s s at %s, 60 frames/s\n", s, z
    printf "wall time:           %.1f s\n", w
    printf "speed:               %.2fx real time (%.1f frames/s)\n", s / w, s * 60 / w
    printf "CPU time:            %.1f s (show and emulator), %.2f cores\n", u + y, (u + y) / w
    printf "file:                %.1f MB\n", f / 1e6
  }'
echo "load average:        $(cut -d' ' -f1-3 /proc/loadavg)"

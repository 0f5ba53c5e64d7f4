#!/usr/bin/env bash
# Runs the real show on a virtual display for a while and prints its --stats figures, the
# resident memory of the show at the end and the load it put on the machine.
#   bench/show/show-bench.sh [build-dir] [seconds]
set -euo pipefail
build=${1:-build}
seconds=${2:-60}
show=$build/main/c64show
[[ -x $show ]] || { echo "no $show: build it first" >&2; exit 1; }
root=$(mktemp -d /tmp/c64show-bench-XXXXXX)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$root"' EXIT
mkdir -m 700 "$root/tmp" "$root/run" "$root/data"
exec 3> "$root/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [[ -s $root/display ]] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$root/display")
export TMPDIR=$root/tmp C64SHOW_RUNTIME_DIR=$root/run XDG_DATA_HOME=$root/data SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
"$show" --stats > "$root/stats" 2>&1 &
pid=$!
sleep "$seconds"
rss=$(awk '/VmRSS/ {print $2 " " $3}' /proc/$pid/status)
emulator=$(pgrep -P $pid || true)
[[ -n $emulator ]] && echo "emulator resident:   $(awk '/VmRSS/ {print $2 " " $3}' /proc/$emulator/status)"
xdotool mousemove 512 384 click 1
wait $pid
echo "show resident:       $rss"
cat "$root/stats"
awk -v s="$seconds" '/show CPU time|emulator CPU time/ {sum += $(NF-1)} END {printf "cores used:          %.2f\n", sum / s}' "$root/stats"

#!/bin/sh
# The rehearsal: the show's keystroke script (events.dat) replayed into the emulator with the
# project's ROMs and the show's disk at the drive's real pace, as the emulator program takes
# posted keys, with the screen, RAM and drive LED looked at along the story.
#   rehearsal.sh C64EMU-RUN D64 ALEA.D64 EVENTS.DAT OFFSET
# OFFSET: seconds between the start of the show's clock and the emulator's start (the show
# starts its emulator after loading its models), so every key comes that much earlier.
# The times below are those of resources/events/story.keys.
set -e
run=$1 d64=$2 disk=$3 events=$4 offset=$5
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
cp "$disk" disk.d64
fail() { echo "FAIL: $*"; for f in *.txt; do echo "--- $f"; cat "$f"; done; exit 1; }

# The frame after which the emulated clock (50.125 frames a second) has reached show time T.
frame() { awk -v t="$1" -v o="$offset" 'BEGIN { f = int((t - o) * 985248 / 19656 + 0.999); print (f < 1 ? 1 : f) }'; }
listed=$(frame 18.0)     # LIST at 17.2 s
loaded=$(frame 34.4)     # LOAD over the INTRO line at 23.6 s, cursor down at 34.5 s
intro=$(frame 39.7)      # RUN at 36.3 s
demo1=$(frame 47.0)      # SYS 4096 at 43.6 s
demo2=$(frame 48.0)

"$run" --disk disk.d64 --events "$events" --events-offset "$offset" --frames "$demo2" --led led.txt \
  --checkpoint "$listed:listed" --checkpoint "$loaded:loaded" --checkpoint "$intro:intro" \
  --checkpoint "$demo1:demo1" --checkpoint "$demo2:demo2"

# The LED, 0 or 1 per frame (line N is frame N): lit during a stretch, dark at its end.
lit() { sed -n "$1,$2p" led.txt | grep -c 1 || true; }
dark() { test "$(sed -n "$1p" led.txt)" = 0; }

# LOAD"$",8 at 7.8 s: the directory loads and the LED goes out before LIST is typed at 10.0 s.
test "$(lit "$(frame 10.0)" "$(frame 16.3)")" -gt 5 || fail "LED not lit while the directory loads"
dark "$(frame 16.3)" || fail "the directory still loading when LIST is typed"
grep -q '^0 "MONDAY DEMO DISK" MD 2A' listed.txt || fail "no directory header after LIST"
grep -q '^16   "INTRO" *PRG' listed.txt || fail "no INTRO line after LIST"
grep -q '^644 BLOCKS FREE\.' listed.txt || fail "no BLOCKS FREE. after LIST"

# The LOAD typed over the listed line loads INTRO (with the demo part at $1000) at the drive's
# pace, about ten seconds, and is done before the cursor moves on at 30.8 s.
test "$(lit "$(frame 23.6)" "$(frame 34.5)")" -gt 400 || fail "LED not lit through the program's load"
dark "$(frame 34.5)" || fail "the program still loading when RUN is typed"
grep -q '^LOAD "INTRO",8,1' loaded.txt || fail "LOAD not typed over the INTRO line"
grep -A2 '^SEARCHING FOR INTRO' loaded.txt | grep -q '^LOADING' || fail "no LOADING"
grep -A3 '^SEARCHING FOR INTRO' loaded.txt | grep -q '^READY\.' || fail "no READY. after the load"
"$d64" extract disk.d64 intro intro.prg
size=$(wc -c < intro.prg)
cmp -s -i 2:2049 -n $((size - 2)) intro.prg loaded.ram || fail "INTRO is not in memory at \$0801"

grep -q 'THE MONDAY MACHINE' intro.txt || fail "the introduction does not show after RUN"

# SYS 4096: the demo part's raster interrupt handler is in the IRQ vector, and the scroller on
# row 23 moves between the two checkpoints.
for d in demo1 demo2; do
  vector=$(od -An -tu1 -j 788 -N 2 $d.ram | awk '{ print $2 * 256 + $1 }')
  test "$vector" -ge 4096 && test "$vector" -lt 8192 || fail "IRQ vector \$$(printf %04X "$vector") in $d"
done
row1=$(sed -n 24p demo1.txt) row2=$(sed -n 24p demo2.txt)
test -n "$(echo "$row1" | tr -d ' ')" || fail "no scroller text"
test "$row1" != "$row2" || fail "the scroller does not move"
echo "rehearsal at offset $offset passed"

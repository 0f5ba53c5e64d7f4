#!/bin/sh
# Drive 8 with the real ROMs, as a user runs it: a disk made by the d64 tool, then
# c64emu-run types LOAD"$",8 / LIST / LOAD"NAME",8,1 / SYS / SAVE into BASIC.
#   harness.sh D64 C64EMU-RUN CASE
set -e
d64=$1 run=$2 case=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
"$d64" create disk.d64 "drive test" dt
# LDA #2, STA $D020, RTS: a red border
printf '\251\002\215\040\320\140' > border.bin
"$d64" add disk.d64 border.bin border --load '$c000'
case $case in
  list-load-run-save)
    "$run" --disk disk.d64 --fast-load --frames 500 \
      --type '150:LOAD"$",8\n' --type '250:LIST\n' --type '330:LOAD"BORDER",8,1\n' --type '450:SYS 49152\n' \
      --screen /dev/stdout
    "$run" --disk disk.d64 --fast-load --frames 400 --type '150:10 PRINT 42\n' --type '250:SAVE"COPY",8\n'
    # Further runs find the saved file in the image.
    "$run" --disk disk.d64 --fast-load --frames 500 --type '150:LOAD"COPY",8\n' --type '270:LIST\n' \
      --type '330:LOAD"$",8\n' --type '430:LIST\n' --screen /dev/stdout
    "$d64" extract disk.d64 copy copy.prg
    test "$(wc -c < copy.prg)" -lt 20 ;;
  paced-load)
    # 30 blocks: 7620 bytes at 400 bytes a second, about 952 frames of LED.
    head -c 7618 /dev/zero > big.bin
    "$d64" add disk.d64 big.bin big --load '$2000'
    "$run" --disk disk.d64 --frames 1400 --type '150:LOAD"BIG",8,1\n' --led led.txt --screen screen.txt
    lit=$(grep -c 1 led.txt)
    echo "LED lit for $lit frames"
    test "$lit" -ge 905 && test "$lit" -le 1000
    tail -n 1 led.txt | grep -q 0
    grep -q "READY" screen.txt ;;
  direct-access)
    # A block editor typed as a BASIC program: read the header block into a buffer channel,
    # GET# the disk name's first letter, overwrite it, write the block back, read it again;
    # M-R shows the name in the channel's buffer (buffer 0, at $0300 in the drive's memory).
    program='10 OPEN 15,8,15:OPEN 2,8,2,"#":PRINT#15,"U1:2 0 18 0"\n'
    program=$program'20 INPUT#15,E,E$,T,S:PRINT E;E$;T;S\n'
    program=$program'30 FOR I=0 TO 3:GET#2,A$:PRINT ASC(A$+CHR$(0));:NEXT:PRINT\n'
    program=$program'40 PRINT#15,"B-P 2 144":GET#2,A$:PRINT A$\n'
    program=$program'50 PRINT#15,"B-P 2 144":PRINT#2,"Z";:PRINT#15,"U2:2 0 18 0"\n'
    program=$program'60 PRINT#15,"U1:2 0 18 0":PRINT#15,"B-P 2 144":GET#2,A$:PRINT A$\n'
    program=$program'65 PRINT#15,"M-R"CHR$(144)CHR$(3)CHR$(4):FOR I=1 TO 4:GET#15,A$:PRINT A$;:NEXT\n'
    program=$program'66 PRINT\n'
    program=$program'70 INPUT#15,E,E$,T,S:PRINT E;E$;T;S:CLOSE 2:CLOSE 15\nRUN\n'
    "$run" --disk disk.d64 --fast-load --frames 3600 --type "150:$program" --screen /dev/stdout
    "$d64" list disk.d64 ;;
  relative)
    # A relative file: created with its record length, record 20 written past the end
    # (50 RECORD NOT PRESENT), read back after opening it by name, listed as REL.
    program='10 OPEN 15,8,15:OPEN 2,8,2,"PHONE,L,"+CHR$(20)\n'
    program=$program'20 PRINT#15,"P"CHR$(98)CHR$(20)CHR$(0)CHR$(1)\n'
    program=$program'30 INPUT#15,E,E$,T,S:PRINT E;E$\n'
    program=$program'40 PRINT#2,"ALICE":CLOSE 2\n'
    program=$program'50 OPEN 2,8,2,"PHONE":PRINT#15,"P"CHR$(98)CHR$(20)CHR$(0)CHR$(1)\n'
    program=$program'60 INPUT#2,A$:PRINT A$:CLOSE 2:CLOSE 15\nRUN\n'
    "$run" --disk disk.d64 --fast-load --frames 3000 --type "150:$program" \
      --type '2000:LOAD"$",8\n' --type '2300:LIST\n' --screen /dev/stdout ;;
  corrupt)
    # The directory chain points back to itself: the listing fails, BASIC goes on.
    printf '\022\001' | dd of=disk.d64 bs=1 seek=91648 conv=notrunc 2>/dev/null
    "$run" --disk disk.d64 --fast-load --frames 400 --type '150:LOAD"$",8\n' --type '250:PRINT 6*7\n' \
      --screen /dev/stdout
    head -c 1000 /dev/zero > short.d64
    if "$run" --disk short.d64 --frames 1 2> err.txt; then exit 1; fi
    cat err.txt ;;
esac

; The 1541 ROM of c64show. Our drive works at the level of its DOS, in the emulator; this
; ROM carries what that DOS shows of itself: its name and version (the "73" message) and
; the texts of its error messages. The emulator checks the header and reads the tables, so
; a missing or foreign ROM is noticed.
;
; Layout:
;   $C000  "C64SHOW 1541 ROM" (16 bytes), the signature
;   $C010  layout version (1)
;   $C011  address of the DOS name and version, PETSCII, ending in 0
;   $C013  address of the message table: entries of [error number, text..., 0], ending
;          with an error number of $FF
;   $FFFA  NMI, RESET and IRQ vectors to an idle loop (no drive CPU runs this ROM)

        .segment "HEADER"
        .byte "C64SHOW 1541 ROM"
        .byte 1
        .word dosname
        .word messages

        .segment "TEXTS"
dosname:
        .byte "C64SHOW DOS V1.0 1541", 0

.macro msg number, text
        .byte number
        .byte text, 0
.endmacro

messages:
        msg 0,  " OK"
        msg 1,  "FILES SCRATCHED"
        msg 20, "READ ERROR"
        msg 21, "READ ERROR"
        msg 22, "READ ERROR"
        msg 23, "READ ERROR"
        msg 24, "READ ERROR"
        msg 25, "WRITE ERROR"
        msg 26, "WRITE PROTECT ON"
        msg 27, "READ ERROR"
        msg 28, "WRITE ERROR"
        msg 29, "DISK ID MISMATCH"
        msg 30, "SYNTAX ERROR"
        msg 31, "SYNTAX ERROR"
        msg 32, "SYNTAX ERROR"
        msg 33, "SYNTAX ERROR"
        msg 34, "SYNTAX ERROR"
        msg 39, "FILE NOT FOUND"
        msg 50, "RECORD NOT PRESENT"
        msg 51, "OVERFLOW IN RECORD"
        msg 52, "FILE TOO LARGE"
        msg 60, "WRITE FILE OPEN"
        msg 61, "FILE NOT OPEN"
        msg 62, "FILE NOT FOUND"
        msg 63, "FILE EXISTS"
        msg 64, "FILE TYPE MISMATCH"
        msg 65, "NO BLOCK"
        msg 66, "ILLEGAL TRACK OR SECTOR"
        msg 67, "ILLEGAL SYSTEM T OR S"
        msg 70, "NO CHANNEL"
        msg 71, "DIR ERROR"
        msg 72, "DISK FULL"
        msg 74, "DRIVE NOT READY"
        .byte $FF

        .segment "CODE"
idle:   sei
        jmp idle

        .segment "VECTORS"
        .word idle, idle, idle

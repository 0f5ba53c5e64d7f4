; The BASIC ROM ($A000-$BFFF): an interpreter for the C64's BASIC V2 dialect, with the
; same tokens, zero-page pointers, vectors and error numbers that programs rely on.
; Like the original machine's BASIC it runs on into the KERNAL ROM: the parts in the
; segments HI1, HI2 and HI3 land in three areas of the KERNAL image (see basic.cfg), which
; the KERNAL build takes from basic.bin-hi.
        .setcpu "6502"
        .include "zp.inc"
        .include "macros.inc"

        .include "kernal.inc"

        .segment "ROM"
        .word coldst            ; $A000: cold start (KERNAL reset jumps here)
        .word warmst            ; $A002: warm start (RUN/STOP + RESTORE)

        .include "tokenizer.s"
        .include "errors.s"
        .include "loop.s"
        .include "statements.s"
        .include "expr.s"
        .include "vars.s"
        .include "strings.s"
        .include "float.s"
        .include "floatin.s"
        .include "floatout.s"
        .include "functions.s"
        .include "romentries.s"
        .include "romtables.s"

        .segment "HI1"
        .include "extras2.s"
; (constants that fit in the room before $E386)
ftan15:   .byte $7F, $09, $30, $A2, $F5   ; 0.2679491924311227
fpi6:   .byte $80, $06, $0A, $91, $C1   ; 0.5235987755982988
fsixty:   .byte $86, $70, $00, $00, $00   ; 60.0
fmhalf: .byte $80, $80, $00, $00, $00
        .segment "HI1B"
        .include "mathconst.inc"

        .segment "HI5"
        .include "functions2.s"

        .segment "HI2"
        .include "read.s"
        .include "input.s"
        .include "extras.s"
        .include "fcomp.s"

        .include "entries.s"    ; (segments of their own at fixed addresses)

        .segment "HI3"
        .include "io.s"

        .segment "HI4"
        .include "statements2.s"

        .include "cold.s"

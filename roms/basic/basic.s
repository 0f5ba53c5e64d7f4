; The BASIC ROM ($A000-$BFFF): an interpreter for the C64's BASIC V2 dialect, with the
; same tokens, zero-page pointers, vectors and error numbers that programs rely on.
        .setcpu "6502"
        .include "zp.inc"

; Parts that are in: the 8 KiB hold the core, arrays and READ; the rest is kept in the
; sources behind these switches (WITH_INPUT: INPUT/GET, needs WITH_READ; WITH_EXTRAS2:
; SQR, ^, RND, SIN, COS; WITH_EXTRAS: file I/O, WAIT, LOG, EXP, TAN, ATN, TI$, DEF FN).
WITH_ARRAYS = 1
WITH_READ = 1
        .include "kernal.inc"

        .segment "ROM"
        .word coldst            ; $A000: cold start (KERNAL reset jumps here)
        .word warmst            ; $A002: warm start (RUN/STOP + RESTORE)

        .include "tokenizer.s"
        .include "errors.s"
        .include "loop.s"
        .include "statements.s"
        .include "input.s"
        .include "read.s"
        .include "io.s"
        .include "expr.s"
        .include "vars.s"
        .include "strings.s"
        .include "float.s"
        .include "functions.s"
        .include "extras.s"
        .include "extras2.s"

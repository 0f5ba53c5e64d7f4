; BASIC's tables and messages at the addresses the published memory maps give them:
; programs that copy the ROM into RAM patch them there (the text of READY., a keyword),
; and extensions read the dispatch tables to call statements and functions.

        .segment "FA004"
basicname:
        .byte "CBMBASIC"        ; $A004
; $A00C: each statement's address minus one (pushed, then RTS), END ($80) to NEW ($A2).
stmttab:
        .word cend-1, for-1, next-1, data-1, inputn-1, input-1, dim-1, read-1
        .word let-1, goto-1, run-1, if-1, restore-1, gosub-1, return-1, rem-1
        .word cstop-1, on-1, wait-1, load-1, save-1, verify-1, def-1, poke-1
        .word printn-1, print-1, cont-1, list-1, clr-1, cmd-1, sys-1, open-1
        .word close-1, get-1, new-1
; $A052: each function's address, SGN ($B4) to MID$ ($CA).
funtab: .word sgnf, int, absf, usrf, fref, posf, sqrf, rndf, logf, expf, cosf, sinf
        .word tanf, atnf, peekf, lenf, strf, valf, ascf, chrf, leftf, rightf, midf
.assert stmttab = basicname + 8 && funtab = basicname + $4E && * = basicname + $7C, error, "the dispatch tables must stay at $A00C and $A052"

        .segment "FA09E"
; $A09E: the keywords in token order ($80-$CB), the last letter of each with bit 7 set.
kwtab:  kw "END"
        kw "FOR"
        kw "NEXT"
        kw "DATA"
        kw "INPUT#"
        kw "INPUT"
        kw "DIM"
        kw "READ"
        kw "LET"
        kw "GOTO"
        kw "RUN"
        kw "IF"
        kw "RESTORE"
        kw "GOSUB"
        kw "RETURN"
        kw "REM"
        kw "STOP"
        kw "ON"
        kw "WAIT"
        kw "LOAD"
        kw "SAVE"
        kw "VERIFY"
        kw "DEF"
        kw "POKE"
        kw "PRINT#"
        kw "PRINT"
        kw "CONT"
        kw "LIST"
        kw "CLR"
        kw "CMD"
        kw "SYS"
        kw "OPEN"
        kw "CLOSE"
        kw "GET"
        kw "NEW"
        kw "TAB("
        kw "TO"
        kw "FN"
        kw "SPC("
        kw "THEN"
        kw "NOT"
        kw "STEP"
        kw "+"
        kw "-"
        kw "*"
        kw "/"
        kw "^"
        kw "AND"
        kw "OR"
        kw ">"
        kw "="
        kw "<"
        kw "SGN"
        kw "INT"
        kw "ABS"
        kw "USR"
        kw "FRE"
        kw "POS"
        kw "SQR"
        kw "RND"
        kw "LOG"
        kw "EXP"
        kw "COS"
        kw "SIN"
        kw "TAN"
        kw "ATN"
        kw "PEEK"
        kw "LEN"
        kw "STR$"
        kw "VAL"
        kw "ASC"
        kw "CHR$"
        kw "LEFT$"
        kw "RIGHT$"
        kw "MID$"
        kw "GO"
        .byte 0

; $A19E: the error messages 1-29 (numbered as errors.s has them), last letter with bit 7.
.macro errtext n, text
.ident(.sprintf("errm%d", n)):
        kw text
.endmacro
errtab: errtext 1, "TOO MANY FILES"
        errtext 2, "FILE OPEN"
        errtext 3, "FILE NOT OPEN"
        errtext 4, "FILE NOT FOUND"
        errtext 5, "DEVICE NOT PRESENT"
        errtext 6, "NOT INPUT FILE"
        errtext 7, "NOT OUTPUT FILE"
        errtext 8, "MISSING FILE NAME"
        errtext 9, "ILLEGAL DEVICE NUMBER"
        errtext 10, "NEXT WITHOUT FOR"
        errtext 11, "SYNTAX"
        errtext 12, "RETURN WITHOUT GOSUB"
        errtext 13, "OUT OF DATA"
        errtext 14, "ILLEGAL QUANTITY"
        errtext 15, "OVERFLOW"
        errtext 16, "OUT OF MEMORY"
        errtext 17, "UNDEF'D STATEMENT"
        errtext 18, "BAD SUBSCRIPT"
        errtext 19, "REDIM'D ARRAY"
        errtext 20, "DIVISION BY ZERO"
        errtext 21, "ILLEGAL DIRECT"
        errtext 22, "TYPE MISMATCH"
        errtext 23, "STRING TOO LONG"
        errtext 24, "FILE DATA"
        errtext 25, "FORMULA TOO COMPLEX"
        errtext 26, "CAN'T CONTINUE"
        errtext 27, "UNDEF'D FUNCTION"
        errtext 28, "VERIFY"
        errtext 29, "LOAD"
; $A328: the address of each error's text, 1-30 (BREAK's is among the messages below).
errvec:
        .repeat 29, i
        .word .ident(.sprintf("errm%d", i+1))
        .endrep
        .word brkmsg
.assert errtab = kwtab + $100 && errvec = kwtab + $28A, error, "the error messages must stay at $A19E and $A328"

; $A364: the other messages, READY. at $A378-$A37D.
okmsg:  .byte 13, "OK", 13, 0          ; (VERIFY's)
errmsg: .byte "  ERROR", 0
inmsg:  .byte " IN ", 0
        .byte 13, 10
readymsg:
        .byte "READY.", 13, 0
        .byte 13
brkmsg: .byte "BREAK", 0
.assert readymsg = kwtab + $2DA && * = kwtab + $2E9, error, "READY. must stay at $A378, the messages end at $A386"

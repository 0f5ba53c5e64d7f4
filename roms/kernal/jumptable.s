; The jump table $FF81-$FFF3 through which programs call the KERNAL, and the 6502's
; hardware vectors.
.include "kernal.inc"
.import Cint, IoInit, Ramtas, Restor, Vector, SetMsg, Second, Tksa, MemTopCall, MemBotCall
.import ScanKeyboard, SetTimeout, Acptr, Ciout, Untlk, Unlsn, Listen, Talk, ReadStatus
.import SetLfs, SetNam, UpdateClock, ReadClock, SetClock, ScreenSize, IoBase, Plot
.import Reset, IrqEntry, NmiEntry

.segment "JUMPTAB"
Table:  jmp Cint                ; $FF81 CINT
        jmp IoInit              ; $FF84 IOINIT
        jmp Ramtas              ; $FF87 RAMTAS
        jmp Restor              ; $FF8A RESTOR
        jmp Vector              ; $FF8D VECTOR
        jmp SetMsg              ; $FF90 SETMSG
        jmp Second              ; $FF93 SECOND
        jmp Tksa                ; $FF96 TKSA
        jmp MemTopCall          ; $FF99 MEMTOP
        jmp MemBotCall          ; $FF9C MEMBOT
        jmp ScanKeyboard        ; $FF9F SCNKEY
        jmp SetTimeout          ; $FFA2 SETTMO
        jmp Acptr               ; $FFA5 ACPTR
        jmp Ciout               ; $FFA8 CIOUT
        jmp Untlk               ; $FFAB UNTLK
        jmp Unlsn               ; $FFAE UNLSN
        jmp Listen              ; $FFB1 LISTEN
        jmp Talk                ; $FFB4 TALK
        jmp ReadStatus          ; $FFB7 READST
        jmp SetLfs              ; $FFBA SETLFS
        jmp SetNam              ; $FFBD SETNAM
        jmp (OpenVec)           ; $FFC0 OPEN
        jmp (CloseVec)          ; $FFC3 CLOSE
        jmp (ChkinVec)          ; $FFC6 CHKIN
        jmp (ChkoutVec)         ; $FFC9 CHKOUT
        jmp (ClrchnVec)         ; $FFCC CLRCHN
        jmp (ChrinVec)          ; $FFCF CHRIN
        jmp (ChroutVec)         ; $FFD2 CHROUT
        jmp Load                ; $FFD5 LOAD
        jmp Save                ; $FFD8 SAVE
        jmp SetClock            ; $FFDB SETTIM
        jmp ReadClock           ; $FFDE RDTIM
        jmp (StopVec)           ; $FFE1 STOP
        jmp (GetinVec)          ; $FFE4 GETIN
        jmp (ClallVec)          ; $FFE7 CLALL
        jmp UpdateClock         ; $FFEA UDTIM
        jmp ScreenSize          ; $FFED SCREEN
        jmp Plot                ; $FFF0 PLOT
        jmp IoBase              ; $FFF3 IOBASE
.assert * = $FFF6, lderror, "the jump table must end at $FFF6"

        .res 4, $FF
.assert * = $FFFA, lderror, "hardware vectors must start at $FFFA"
        .word NmiEntry, Reset, IrqEntry
.assert Table = $FF81, lderror, "the jump table must start at $FF81"

.segment "CODE"
; LOAD: A = 0 load / 1 verify, X/Y = address for secondary address 0.
Load:   stx LoadAddr
        sty LoadAddr+1
        jmp (LoadVec)

; SAVE: A = zero-page address of the start pointer, X/Y = end address (exclusive).
Save:   stx EndLo
        sty EndHi
        tax
        lda $00,x
        sta IoStart
        lda $01,x
        sta IoStart+1
        jmp (SaveVec)

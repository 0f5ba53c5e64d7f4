; The keyboard: scan of the 8x8 matrix on CIA1 (columns on port A, rows on port B),
; decode through the unshifted/SHIFT/C=/CTRL tables, key repeat and the 10-key buffer.
.include "kernal.inc"
.export KeyLogEntry, ScanKeyboard, DecodeKey, TakeKey, GetKey, StuffLoadRun

KeyNone   = 64
LeftShift = 15
RightShift = 52
CtrlKey   = 58
CbmKey    = 61

.segment "CODE1"
; SCNKEY: called from the IRQ 60 times a second.
ScanKeyboard:
        lda #0
        sta ShiftFlags
        ldx #KeyNone
        stx CurrentKey
        sta Cia1+CiaPra
        lda Cia1+CiaPrb
        cmp #$FF
        beq @decode             ; nothing down at all
        ldx #0                  ; matrix index
        lda #$FE                ; column 0 low
@column:
        sta Cia1+CiaPra
        pha
@settle:
        lda Cia1+CiaPrb
        cmp Cia1+CiaPrb
        bne @settle
        eor #$FF                ; 1 = key down
        ldy #8
@row:   lsr a
        bcc @next
        pha
        txa
        cmp #LeftShift
        beq @shift
        cmp #RightShift
        beq @shift
        cmp #CbmKey
        beq @cbm
        cmp #CtrlKey
        beq @ctrl
        stx CurrentKey
        jmp @done
@shift: lda #1
        bne @flag
@cbm:   lda #2
        bne @flag
@ctrl:  lda #4
@flag:  ora ShiftFlags
        sta ShiftFlags
@done:  pla
@next:  inx
        dey
        bne @row
        pla
        sec
        rol a
        bcs @column
@decode:
        lda #$7F
        sta Cia1+CiaPra
        ; SHIFT+C= switches the character set, once per press
        lda ShiftFlags
        cmp #3
        bne @noSwitch
        cmp LastShift
        beq @noSwitch
        bit CaseLock
        bmi @noSwitch
        lda Vic+$18
        eor #$02
        sta Vic+$18
@noSwitch:
        lda ShiftFlags
        sta LastShift
        jmp (KeyLogVec)

; The standard key handler behind $028F: picks the table from the modifiers in $028D,
; then buffers or repeats the key in $CB. Handlers of a program's own that $028F points
; at go on with it at $EB48.
DecodeKey:
        lda ShiftFlags
        ldx #6                  ; CTRL table
        and #4
        bne @table
        ldx #4                  ; C= table
        lda ShiftFlags
        and #2
        bne @table
        ldx #2                  ; SHIFT table
        lda ShiftFlags
        and #1
        bne @table
        ldx #0
@table: lda KeyTables,x
        sta KeyTable
        lda KeyTables+1,x
        sta KeyTable+1
        ldy CurrentKey
        cpy #KeyNone
        bne @down
        sty LastKey
        rts
@down:  lda (KeyTable),y
        cpy LastKey
        beq @held
        sty LastKey
        ldx #16                 ; first repeat after 16 jiffies ...
        stx RepeatDelay
        ldx #4                  ; ... then every 4th
        stx RepeatSpeed
        jmp PutKey
@held:  bit RepeatMode
        bmi @repeat
        bvs @x
        cmp #$20
        beq @repeat
        ldx #RepeatKeyCount-1
@find:  cmp RepeatKeys,x
        beq @repeat
        dex
        bpl @find
@x:     rts
@repeat:
        ldx RepeatDelay
        beq @speed
        dec RepeatDelay
        rts
@speed: dec RepeatSpeed
        bne @x
        ldx #4
        stx RepeatSpeed
        ldx KeyCount
        bne @x                  ; repeats only into an empty buffer
PutKey: cmp #$FF
        beq @x
        ldx KeyCount
        cpx BufferSize
        bcs @x
        sta KeyBuffer,x
        inc KeyCount
@x:     rts

.segment "KEYS"
; (in the editor's area, filling the room before $E5B4)
RepeatKeys:
        .byte $11, $91, $1D, $9D, $14, $94
RepeatKeyCount = * - RepeatKeys

; GETIN from the keyboard: A = key, 0 when none. Keeps X and Y.
GetKey: txa
        pha
        lda #0
        sta LastChar
        lda KeyCount
        beq @none
        jsr TakeKey
        sta LastChar
@none:  pla
        tax
        lda LastChar
        clc
        rts

; SHIFT+RUN/STOP types the commands that load and start the first program.
StuffLoadRun:
        ldx #LoadRunLength-1
@copy:  lda LoadRunText,x
        sta KeyBuffer,x
        dex
        bpl @copy
        lda #LoadRunLength
        sta KeyCount
        rts
LoadRunText:
        .byte "LOAD", $0D, "RUN", $0D
LoadRunLength = * - LoadRunText

.segment "KEYTAKE"
; $E5B4: the first key of the buffer in A, removed from it (the buffer must not be empty).
; Returns with interrupts enabled and carry clear, as programs that call GETIN with
; interrupts off expect.
TakeKey:
        sei
        ldx #0
        lda KeyBuffer
        pha
@shift: lda KeyBuffer+1,x
        sta KeyBuffer,x
        inx
        cpx KeyCount
        bcc @shift
        dec KeyCount
        pla
        cli
        clc
        rts
.assert TakeKey = $E5B4, lderror, "taking a key from the buffer must stay at $E5B4"

.segment "TABLES"
KeyTables:
        .word NormalKeys, ShiftKeys, CbmKeys, CtrlKeys

; 64 keys each, by matrix index (column * 8 + row), plus $FF for "no key".
NormalKeys:
        .byte $14, $0D, $1D, $88, $85, $86, $87, $11
        .byte "3", "W", "A", "4", "Z", "S", "E", $FF
        .byte "5", "R", "D", "6", "C", "F", "T", "X"
        .byte "7", "Y", "G", "8", "B", "H", "U", "V"
        .byte "9", "I", "J", "0", "M", "K", "O", "N"
        .byte "+", "P", "L", "-", ".", ":", "@", ","
        .byte $5C, "*", ";", $13, $FF, "=", $5E, "/"
        .byte "1", $5F, $FF, "2", " ", $FF, "Q", $03
        .byte $FF
ShiftKeys:
        .byte $94, $8D, $9D, $8C, $89, $8A, $8B, $91
        .byte "#", $D7, $C1, "$", $DA, $D3, $C5, $FF
        .byte "%", $D2, $C4, "&", $C3, $C6, $D4, $D8
        .byte "'", $D9, $C7, "(", $C2, $C8, $D5, $D6
        .byte ")", $C9, $CA, "0", $CD, $CB, $CF, $CE
        .byte $DB, $D0, $CC, $DD, ">", "[", $BA, "<"
        .byte $A9, $C0, "]", $93, $FF, "=", $DE, "?"
        .byte "!", $5F, $FF, $22, $A0, $FF, $D1, $83
        .byte $FF
CbmKeys:
        .byte $94, $8D, $9D, $8C, $89, $8A, $8B, $91
        .byte $96, $B3, $B0, $97, $AD, $AE, $B1, $FF
        .byte $98, $B2, $AC, $99, $BC, $BB, $A3, $BD
        .byte $9A, $B7, $A5, $9B, $BF, $B4, $B8, $BE
        .byte $29, $A2, $B5, $30, $A7, $A1, $B9, $AA
        .byte $A6, $AF, $B6, $DC, $3E, $5B, $A4, $3C
        .byte $A8, $DF, $5D, $93, $FF, $3D, $DE, $3F
        .byte $81, $5F, $FF, $95, $A0, $FF, $AB, $FF
        .byte $FF
CtrlKeys:
        .byte $FF, $FF, $FF, $FF, $FF, $FF, $FF, $FF
        .byte $1C, $17, $01, $9F, $1A, $13, $05, $FF
        .byte $9C, $12, $04, $1E, $03, $06, $14, $18
        .byte $1F, $19, $07, $9E, $02, $08, $15, $16
        .byte $12, $09, $0A, $92, $0D, $0B, $0F, $0E
        .byte $FF, $10, $0C, $FF, $FF, $1B, $00, $FF
        .byte $1C, $FF, $1D, $FF, $FF, $1F, $1E, $FF
        .byte $90, $06, $FF, $05, $FF, $FF, $11, $FF
        .byte $FF

.segment "KEYLOG"
; $EB48: the standard key handler (the default of $028F).
KeyLogEntry:
        jmp DecodeKey
.assert KeyLogEntry = $EB48, lderror, "the key handler entry must stay at $EB48"

; The screen editor: 40x25 text screen with logical lines of up to two rows, PETSCII
; control codes, quote and insert mode, and the line input that hands the logical line
; under the cursor to CHRIN when RETURN is pressed.
.include "kernal.inc"
.export ClearScreen, ScreenOut, ReadLine, ReadScreen, PlaceCursor, CursorOff, CursorOn
.export PhysColumn, RowAddress, Plot, IoBase, ScreenSize
.import TakeKey, StuffLoadRun, Cint

.segment "CURSOR"
; $E500: IOBASE's body: X/Y = $DC00, CIA 1's registers.
IoBase: ldx #$00
        ldy #$DC
        rts
; $E505: SCREEN's body: X = 40 columns, Y = 25 rows.
ScreenSize:
        ldx #40
        ldy #25
        rts
; $E50A: PLOT's body: carry set reads the cursor (X = row, Y = column), carry clear
; places it there; $E50C places it without the carry test.
Plot:   bcs PlotRead
PlotSet:
        stx Row
        sty Column
; $E510: the cursor placed at row $D6, column $D3 (a column of 40-79 on the row below);
; returns X = row, Y = column.
PlaceAtRowColumn:
        jsr SetLinePointers
PlotRead:
        ldx Row
        ldy Column
        rts
; $E518: the screen editor and the VIC set up, screen cleared (as CINT).
InitEditor:
        jmp Cint
.assert IoBase = $E500 && ScreenSize = $E505, lderror, "IOBASE's and SCREEN's bodies must stay at $E500 and $E505"
.assert Plot = $E50A && PlotSet = $E50C, lderror, "PLOT's body must stay at $E50A and $E50C"
.assert PlaceAtRowColumn = $E510, lderror, "the cursor entry must stay at $E510"
.assert InitEditor = $E518, lderror, "the editor set-up must stay at $E518"

.segment "CLRSCR"
; $E544: clear the screen, every row its own line, cursor home.
ClearScreen:
        ldx #24
@row:   jsr ClearRow
        lda #$80
        sta LineLinks,x
        dex
        bpl @row
        bmi Home
        .res $E566 - $E544 - (* - ClearScreen), $FF
; $E566: cursor home.
Home:   ldx #0
        stx Column
        stx Row
; $E56C: the cursor's line pointers and logical line from $D6 (row) and $D3 (column).
SetLinePointers:
        ldx Row
        ldy Column
        cpy #40
        bcc :+
        tya
        sbc #40
        tay
        inx
:       jmp PlaceCursor
.assert ClearScreen = $E544, lderror, "clear screen must stay at $E544"
.assert Home = $E566, lderror, "cursor home must stay at $E566"
.assert SetLinePointers = $E56C, lderror, "the line pointer entry must stay at $E56C"

.segment "SCROUT"
; $E716: A printed on the screen (the screen part of CHROUT).
ScreenOutEntry:
        jmp ScreenOut
.assert ScreenOutEntry = $E716, lderror, "screen output must stay at $E716"

.segment "SCROLL"
; $E8EA: the screen scrolled up one row (the line pointers then need $E56C).
ScrollEntry:
        jmp ScrollUp
.assert ScrollEntry = $E8EA, lderror, "scrolling must stay at $E8EA"

.segment "ROWPTR"
; $E9F0: the line pointers ($D1/$D2, colour $F3/$F4) at the start of row X.
RowAddressEntry:
        jmp RowAddress
.assert RowAddressEntry = $E9F0, lderror, "the row pointer entry must stay at $E9F0"

.segment "CLRLINE"
; $E9FF: row X blanked in the current colour (the line pointers are left on it: $E56C
; puts them back on the cursor).
ClearRowEntry:
        jmp ClearRow
.assert ClearRowEntry = $E9FF, lderror, "clearing a row must stay at $E9FF"

.segment "EDITOR"
; X = row: LinePtr/ColourPtr to the start of that row.
RowAddress:
        lda RowLo,x
        sta LinePtr
        sta ColourPtr
        lda RowHi,x
        ora #>ColourRam
        sta ColourPtr+1
        lda RowHi,x
        clc
        adc ScreenPage
        sta LinePtr+1
        rts

; X = row: Src/SrcColour to the start of that row.
SourceAddress:
        lda RowLo,x
        sta Src
        sta SrcColour
        lda RowHi,x
        ora #>ColourRam
        sta SrcColour+1
        lda RowHi,x
        clc
        adc ScreenPage
        sta Src+1
        rts

; X = row: blank it in the current colour. Keeps X.
ClearRow:
        jsr RowAddress
        ldy #39
@col:   lda #$20
        sta (LinePtr),y
        lda TextColour
        sta (ColourPtr),y
        dey
        bpl @col
        rts

; Copies row X+1 (Src) over row X (LinePtr); used by both scroll directions.
CopyRow:
        ldy #39
@col:   lda (Src),y
        sta (LinePtr),y
        lda (SrcColour),y
        sta (ColourPtr),y
        dey
        bpl @col
        rts

; X = physical row, Y = physical column: sets the cursor and its logical line.
PlaceCursor:
        stx Row
        sty Column
@up:    lda LineLinks,x
        bmi @found
        dex                     ; a continuation row: its line starts one row up
        lda Column
        clc
        adc #40
        sta Column
        jmp @up
@found: stx LineTop
        jsr RowAddress
        ldy #39
        cpx #24
        bcs @one
        lda LineLinks+1,x
        bmi @one
        ldy #79
@one:   sty LineMax
        rts

; A = cursor column within its physical row.
PhysColumn:
        lda Column
        cmp #40
        bcc @x
        sbc #40
@x:     rts

.segment "EDITOR3"
; (in the room after the IRQ routine)
; Moves the screen one row up; the bottom row comes in blank.
ScrollUp:
        ldx #0
@row:   jsr RowAddress
        inx
        jsr SourceAddress
        jsr CopyRow
        lda LineLinks,x
        sta LineLinks-1,x
        cpx #24
        bne @row
        jsr ClearRow
        lda #$80
        sta LineLinks+24
        sta LineLinks           ; the top row always starts a line
        lda InputRow
        beq @slow
        dec InputRow
@slow:  lda ShiftFlags              ; CTRL held down slows scrolling for reading
        and #4
        beq @x
        ldy #$18
@wait:  dex
        bne @wait
        dey
        bne @wait
@x:     rts

.segment "EDITOR1"
; (in the room at the start of the ROM)
; X = row (0-24): moves that row and the ones below down by one; row X comes in blank.
InsertRow:
        stx RowTemp
        ldx #24
@row:   cpx RowTemp
        beq @done
        jsr RowAddress
        dex
        jsr SourceAddress
        jsr CopyRow
        lda LineLinks,x
        sta LineLinks+1,x
        jmp @row
@done:  jsr ClearRow
        lda #$80
        sta LineLinks,x
        lda InputRow
        cmp RowTemp
        bcc @x
        cmp #24
        bcs @x
        inc InputRow
@x:     rts

.segment "EDITOR"
; X = wanted row, 25 meaning one below the screen (which scrolls), TempCol = column.
MoveTo:
        cpx #25
        bcc @place
        jsr ScrollUp
        ldx #24
@place: ldy TempCol
        jmp PlaceCursor

; Makes the cursor's one-row line two rows long, keeping the cursor where it is.
ExtendLine:
        ldx LineTop
        inx
        cpx #25
        bcc @room
        jsr ScrollUp
        ldx #24
        bne @link
@room:  jsr InsertRow
@link:  lda #0
        sta LineLinks,x
        dex
        lda Column
        cmp #40
        bcc @same
        sbc #40
        inx
@same:  tay
        jmp PlaceCursor

; CHROUT to the screen: A = PETSCII. Keeps A, X and Y; returns with interrupts enabled.
ScreenOut:
        sta LastChar
        pha
        txa
        pha
        tya
        pha
        lda LastChar
        jsr PutChar
        pla
        tay
        pla
        tax
        pla
        clc
        cli                     ; as programs expect: they may call with interrupts off
        rts                     ; and then wait for keys

PutChar:
        cmp #$0D
        beq @newLine
        cmp #$8D
        bne @other
@newLine:
        jmp NewLineReset
@other: tax
        and #$60
        bne Printable
        ; a control code: in quote or insert mode most of them show as reversed characters
        lda QuoteMode
        ora InsertCount
        beq @execute
        cpx #$14
        bne @show
        lda InsertCount
        bne @show               ; DEL still edits in quote mode
@execute:
        jmp Control
@show:  txa
        bmi @high
        ora #$80                ; $00-$1F: reversed screen codes $80-$9F
        bne StoreCode
@high:  clc
        adc #$40                ; $80-$9F: reversed screen codes $C0-$DF
        jmp StoreCode

Printable:
        txa
        cmp #$22
        bne @conv
        lda QuoteMode
        eor #1
        sta QuoteMode
        txa
@conv:  jsr ToScreenCode
        ldx Reverse
        beq StoreCode
        ora #$80
StoreCode:
        ldy Column
        sta (LinePtr),y
        lda TextColour
        sta (ColourPtr),y
        lda InsertCount
        beq Advance
        dec InsertCount
; The cursor moves one on; past the end a one-row line grows to two rows, a two-row
; line ends and the cursor goes to the start of the next row.
Advance:
        inc Column
        lda LineMax
        cmp Column
        bcc @beyond
        lda Column
        cmp #40
        bne @x
        inc Row
@x:     rts
@beyond:
        cmp #79
        bne :+
        jmp NextRow
:       jmp ExtendLine

.segment "EDITOR2"
NewLineReset:
        lda #0
        sta QuoteMode
        sta Reverse
        sta InsertCount
; The line after the one holding row $D6, which programs may have changed (POKE 214).
NewLine:
        ldx Row
        cpx #24
        bcs NextRowX
        lda LineLinks+1,x
        bmi NextRowX
        inx                     ; the next row continues this line
NextRowX:
        inx
        lda #0
        sta TempCol
        jmp MoveTo
NextRow:
        ldx LineTop
        inx
        bne NextRowX

; A = PETSCII printable -> screen code.
ToScreenCode:
        cmp #$FF
        bne @a
        lda #$5E                ; pi
        rts
@a:     cmp #$40
        bcc @x                  ; $20-$3F stay
        cmp #$60
        bcc @minus40            ; $40-$5F -> $00-$1F
        cmp #$80
        bcc @minus20            ; $60-$7F -> $40-$5F
        cmp #$C0
        bcc @minus40            ; $A0-$BF -> $60-$7F
        and #$7F                ; $C0-$FE -> $40-$7E
        rts
@minus20:
        sec
        sbc #$20
        rts
@minus40:
        sec
        sbc #$40
@x:     rts

Control:
        txa
        ldy #ControlCount-1
@find:  cmp ControlCodes,y
        beq @found
        dey
        bpl @find
        ldy #15
@colour:
        cmp ColourCodes,y
        beq @setColour
        dey
        bpl @colour
        rts                     ; unknown codes do nothing
@setColour:
        sty TextColour
        rts
@found: lda ControlHigh,y
        pha
        lda ControlLow,y
        pha
        rts

CursorDown:
        jsr PhysColumn
        sta TempCol
        ldx Row
        inx
        jmp MoveTo

CursorUp:
        ldx Row
        beq @x
        jsr PhysColumn
        sta TempCol
        dex
        jmp MoveTo
@x:     rts

CursorRight:
        jsr PhysColumn
        ldx Row
        clc
        adc #1
        cmp #40
        bcc @same
        lda #0
        inx
@same:  sta TempCol
        jmp MoveTo

CursorLeft:
        jsr PhysColumn
        ldx Row
        sec
        sbc #1
        bcs @same
        cpx #0
        beq @x
        dex
        lda #39
@same:  sta TempCol
        jmp MoveTo
@x:     rts

ReverseOn:
        lda #$12
        sta Reverse
        rts
ReverseOff:
        lda #0
        sta Reverse
        rts

LowerCase:
        lda Vic+$18
        ora #$02
        sta Vic+$18
        rts
UpperCase:
        lda Vic+$18
        and #$FD
        sta Vic+$18
        rts
LockCase:
        lda #$80
        sta CaseLock
        rts
UnlockCase:
        lda #0
        sta CaseLock
        rts

; DEL: the character left of the cursor goes, the rest of the logical line closes up.
Delete:
        lda Column
        bne @shift
        jmp CursorLeft
@shift: jsr CursorLeft
        ldy Column
@loop:  cpy LineMax
        bcs @last
        iny
        lda (LinePtr),y
        dey
        sta (LinePtr),y
        iny
        lda (ColourPtr),y
        dey
        sta (ColourPtr),y
        iny
        bne @loop
@last:  lda #$20
        sta (LinePtr),y
        lda TextColour
        sta (ColourPtr),y
        rts

; INST: opens a blank at the cursor if the line has room (a full one-row line grows).
Insert:
        ldy LineMax
        lda (LinePtr),y
        cmp #$20
        beq @room
        cpy #79
        beq @x
        jsr ExtendLine
@room:  ldy LineMax
@loop:  cpy Column
        beq @blank
        dey
        lda (LinePtr),y
        iny
        sta (LinePtr),y
        dey
        lda (ColourPtr),y
        iny
        sta (ColourPtr),y
        dey
        jmp @loop
@blank: lda #$20
        sta (LinePtr),y
        lda TextColour
        sta (ColourPtr),y
        inc InsertCount
@x:     rts

ControlCodes:
        .byte $11, $91, $1D, $9D, $13, $93, $12, $92, $14, $94, $0E, $8E, $08, $09
ControlCount = * - ControlCodes
.define ControlHandlers CursorDown-1, CursorUp-1, CursorRight-1, CursorLeft-1, Home-1, ClearScreen-1, ReverseOn-1, ReverseOff-1, Delete-1, Insert-1, LowerCase-1, UpperCase-1, LockCase-1, UnlockCase-1
ControlLow:  .lobytes ControlHandlers
ControlHigh: .hibytes ControlHandlers

; PETSCII colour codes by colour number 0-15
ColourCodes:
        .byte $90, $05, $1C, $9F, $9C, $1E, $1F, $9E, $81, $95, $96, $97, $98, $99, $9A, $9B

RowLo:
.repeat 25, r
        .byte <(r * 40)
.endrepeat
RowHi:
.repeat 25, r
        .byte >(r * 40)
.endrepeat

.segment "CODE4B"
; The cursor stops blinking and the character under it is restored.
CursorOff:
        php
        sei
        lda #1
        sta BlinkOff
        lda BlinkPhase
        beq @x
        lda #0
        sta BlinkPhase
        ldy Column
        lda BlinkChar
        sta (LinePtr),y
        lda BlinkColour
        sta (ColourPtr),y
@x:     plp
        rts

CursorOn:
        lda #1
        sta BlinkCount
        lda #0
        sta BlinkOff
        rts

.segment "CODE"
; CHRIN from the keyboard: the user edits the screen until RETURN; then the logical
; line under the cursor is handed out a character at a time, ending with RETURN. Input
; that started on the same line starts where the cursor was (after a prompt).
ReadLine:
        tya
        pha
        txa
        pha
        lda FromScreen
        bne Emit
        lda LineTop
        sta InputRow
        lda Column
        sta InputCol
        cli                     ; keys come by interrupt, whatever the caller had
@wait:  lda KeyCount
        bne @key
        jsr CursorOn
@idle:  lda KeyCount
        beq @idle
        jsr CursorOff
@key:   jsr TakeKey
        cmp #$83
        bne @plain
        jsr StuffLoadRun
        jmp @wait
@plain: cmp #$0D
        beq @return
        jsr ScreenOut
        jmp @wait
@return:
        jsr TrimLine
        ldy #0
        lda InputRow
        cmp LineTop
        bne @from
        ldy InputCol
@from:  sty Column
Emit:   ldx LineEnd
        inx
        cpx Column
        beq @done
        bcc @done
        ldy Column
        lda (LinePtr),y
        inc Column
        jsr FromScreenCode
        jmp @out
@done:  lda #0
        sta FromScreen
        lda #$0D
        jsr ScreenOut
@out:   sta LastChar
        pla
        tax
        pla
        tay
        lda LastChar
        clc
        rts

; CHRIN from the screen device: the rest of the cursor's logical line.
ReadScreen:
        tya
        pha
        txa
        pha
        lda FromScreen
        bne Emit
        jsr TrimLine
        jmp Emit

; LineEnd = last non-blank column of the cursor's line ($FF: blank line).
TrimLine:
        ldy LineMax
@trim:  lda (LinePtr),y
        cmp #$20
        bne @end
        dey
        bpl @trim
@end:   sty LineEnd
        lda #1
        sta FromScreen
        lda #0
        sta QuoteMode
        rts

; A = screen code -> PETSCII. Inside quotes reversed characters come back as the
; control codes that printed them.
FromScreenCode:
        tax
        and #$7F
        cpx #$80
        bcc @plain
        ldx QuoteMode
        beq @plain
        cmp #$20
        bcc @x
        cmp #$40
        bcc @plain
        cmp #$60
        bcs @plain
        adc #$40
@x:     rts
@plain: cmp #$20
        bcs @b
        adc #$40                ; $00-$1F -> $40-$5F
        rts
@b:     cmp #$40
        bcc @quote
        cmp #$60
        bcs @c
        adc #$80                ; $40-$5F -> $C0-$DF
        rts
@c:     clc
        adc #$40                ; $60-$7F -> $A0-$BF
        rts
@quote: cmp #$22
        bne @y
        pha
        lda QuoteMode
        eor #1
        sta QuoteMode
        pla
@y:     rts

; Statements. Each is entered with CHRGET's result for its first argument; FOR, NEXT,
; GOSUB, RETURN, RUN and CLR keep frames on the CPU stack, so they drop their return
; address and continue with newstt themselves.
; FOR frame (18 bytes, upward): $81, variable address, step (5), step sign, text
; pointer, line, limit (5). GOSUB frame (5 bytes): $8D, text pointer, line.

; LET (and assignments without LET).
        .segment "C24"  ; packed
let:    jsr ptrget
        sta forpnt
        sty forpnt+1
        lda valtyp
        pha
        lda intflg
        pha
        lda #TK_EQ
        jsr synchr
        jsr frmevl
        pla
        tax
        pla
        cmp valtyp
        beq :+
        jmp tmerr
:       tay
        bne letstr
        stx intflg
; Stores FAC into the numeric variable at forpnt (integer or float).
storenum:
        bit intflg
        bpl :+
        jsr ayint               ; integer variable: high byte first
        pha
        tya
        ldy #1
        sta (forpnt),y
        pla
        dey
        sta (forpnt),y
        rts
:       ldx forpnt
        ldy forpnt+1
        jmp movmf

; Assigns the FAC string to the variable descriptor at forpnt.
letstr:
        lda varnam
        cmp #'T'
        bne @normal
        lda varnam+1
        cmp #'I'|$80
        bne @normal
        jmp setti
@normal:
        ldy #2
        lda (dscptr),y
        sta index+1
        dey
        lda (dscptr),y
        sta index
        dey
        lda (dscptr),y
        sta strlen
        ; text in string space and held by a temporary: take it over
        lda dscptr+1
        bne @other
        lda index+1
        cmp fretop+1
        bcc @copy
        bne @take
        lda index
        cmp fretop
        bcs @take
@other:                         ; another variable's string, or text outside: a copy
@copy:  lda strlen
        jsr strspa
        ldy #2                  ; the source may have moved: read it again
        lda (dscptr),y
        sta index+1
        dey
        lda (dscptr),y
        sta index
        lda strlen
        jsr movstr
        jsr popdsc
        ldy #0
        lda strlen
        sta (forpnt),y
        iny
        lda frespc
        sta (forpnt),y
        iny
        lda frespc+1
        sta (forpnt),y
        rts
@take:  jsr popdsc
        ldy #0
        lda strlen
        sta (forpnt),y
        iny
        lda index
        sta (forpnt),y
        iny
        lda index+1
        sta (forpnt),y
        rts

; PRINT
        .segment "C4"  ; packed
print:
print1: beq @cr
@item:  cmp #TK_TAB
        beq @tab
        cmp #TK_SPC
        beq @spc
        cmp #','
        beq @comma
        cmp #';'
        beq @semi
        jsr frmevl
        lda valtyp
        bne @str
        jsr fout
        lda #<fbuffr
        ldy #>fbuffr
        jsr strout
        jsr outspc
        jmp @after
@str:   jsr frefac
        jsr outstr
@after: jsr chrgot
        jmp print1
@cr:    jmp crdo
@semi:  jsr chrget
@cont:  bne @item
        rts
@comma: sec
        jsr PLOT
        tya
        sec
:       sbc #10
        bcs :-
        eor #$FF
        adc #1
        tax
:       jsr outspc
        dex
        bne :-
        jsr chrget
        jmp @cont
@tab:   jsr chrget
        jsr getbyt
        jsr chkcls
        stx tmpx
        sec
        jsr PLOT
        sty tmp0
        lda tmpx
        sec
        sbc tmp0
        bcc @tabend
        beq @tabend
        tax
        bne :+
@spc:   jsr chrget
        jsr getbyt
        jsr chkcls
        txa
        beq @tabend
:       jsr outspc
        dex
        bne :-
@tabend:
        jsr chrgot
        jmp @cont

; A space after a number (cursor right on the screen).
        .segment "C18"  ; packed
outspc: lda channl
        bne :+
        lda #$1D
        skip2
:       lda #' '
        jmp CHROUT

; Prints A characters at index.
        .segment "C18"  ; packed
outstr: tax
        ldy #0
@l:     txa
        beq @rts
        lda (index),y
        jsr CHROUT
        iny
        dex
        jmp @l
@rts:   rts

; GOTO
        .segment "C11"  ; packed
goto:   jsr linget
        lda curlin+1
        cmp #$FF
        beq @start
        lda curlin+1
        cmp linnum+1
        bcc @fwd
        bne @start
        lda curlin
        cmp linnum
        bcs @start
@fwd:   ldy #0
:       lda (txtptr),y
        beq :+
        iny
        bne :-
:       tya
        sec
        adc txtptr
        ldx txtptr+1
        bcc :+
        inx
:       jsr fndlnc
        jmp @chk
@start: jsr fndlin
@chk:   bcs :+
        jmp userr
:       lda lowtr
        sec
        sbc #1
        sta txtptr
        lda lowtr+1
        sbc #0
        sta txtptr+1
        rts

; Reads a line number at TXTPTR into linnum (0-63999).
        .segment "C43"  ; packed
linget: lda #0
        sta linnum
        sta linnum+1
        jsr chrgot
@l:     bcs @rts
        sbc #'0'-1
        pha
        lda linnum+1
        cmp #$19                ; 6400: one more digit would pass 63999
        bcc :+
        jmp synerr
:       lda linnum
        sta resho
        lda linnum+1
        sta resho+1
        asl linnum
        rol linnum+1
        asl linnum
        rol linnum+1
        lda linnum
        clc
        adc resho
        sta linnum
        lda linnum+1
        adc resho+1
        sta linnum+1
        asl linnum
        rol linnum+1
        pla
        clc
        adc linnum
        sta linnum
        bcc :+
        inc linnum+1
:       jsr chrget
        jmp @l
@rts:   rts

; GOSUB
        .segment "C18"  ; packed
gosub:  pla
        pla
        tsx
        cpx #$50
        bcs :+
        jmp omerr
:       lda curlin+1
        pha
        lda curlin
        pha
        lda txtptr+1
        pha
        lda txtptr
        pha
        lda #TK_GOSUB
        pha
        jsr chrgot
        jsr goto
        jmp newstt

; RETURN
        .segment "C38"  ; packed
return: pla
        pla
        tsx
@l:     lda $0101,x
        cmp #TK_GOSUB
        beq @found
        cmp #TK_FOR
        bne @err
        txa
        clc
        adc #18
        tax
        bcc @l
@err:   ldx #ERR_RETWOGOSUB
        jmp error
@found: txs
        pla
        pla
        sta txtptr
        pla
        sta txtptr+1
        pla
        sta curlin
        pla
        sta curlin+1
        jsr data
        jmp newstt

; IF
        .segment "C11"  ; packed
if:     jsr frmevl
        jsr chrgot
        cmp #TK_GOTO
        beq :+
        cmp #TK_THEN
        beq :+
        jmp synerr
:       lda valtyp
        beq :+
        jsr frefac
        jmp @test
:       lda facexp
@test:  bne :+
        jmp rem
:       jsr chrgot
        cmp #TK_GOTO
        beq @goto
        jsr chrget
        bcs :+
        jmp goto
:       jmp dostmt
@goto:  jsr chrget
        jmp goto

; REM: skip the rest of the line.
        .segment "C18"  ; packed
rem:    ldy #0
:       lda (txtptr),y
        beq :+
        iny
        bne :-
:       tya
adtxt:  clc
        adc txtptr
        sta txtptr
        bcc :+
        inc txtptr+1
:       rts

; DATA: skip to the end of the statement.
        .segment "C21"  ; packed
data:   jsr datan
        tya
        jmp adtxt
; Y = offset of the end of the statement (0 or a colon outside quotes).
        .segment "C18"  ; packed
datan:  ldy #0
        sty tmp0
@l:     lda (txtptr),y
        beq @rts
        cmp #'"'
        bne :+
        lda tmp0
        eor #$FF
        sta tmp0
        jmp @n
:       ldx tmp0
        bne @n
        cmp #':'
        beq @rts
@n:     iny
        bne @l
@rts:   rts

; FOR
        .segment "C25"  ; packed
for:    pla
        pla
        lda #$80
        sta subflg
        jsr let
        tsx                     ; an open loop on this variable ends here
        jsr fndfor
        bne @new
        txa
        clc
        adc #18
        tax
        txs
@new:   tsx
        cpx #$68
        bcs :+
        jmp omerr
:       lda #TK_TO
        jsr synchr
        jsr frmnum
        jsr pushfac
        lda #<fone
        ldy #>fone
        jsr movfm
        jsr chrgot
        cmp #TK_STEP
        bne :+
        jsr chrget
        jsr frmnum
:       jsr round
        lda curlin+1
        pha
        lda curlin
        pha
        lda txtptr+1
        pha
        lda txtptr
        pha
        jsr sign
        pha
        jsr pushfac
        lda forpnt+1
        pha
        lda forpnt
        pha
        lda #TK_FOR
        pha
        jmp newstt

; Pushes FAC packed, exponent at the lowest address. Keeps the return address on top.
        .segment "C31"  ; packed
pushfac:
        jsr round
        pla
        sta tmpx
        pla
        sta tmpy
        lda facho+3
        pha
        lda facho+2
        pha
        lda facho+1
        pha
        lda facsgn
        ora #$7F
        and facho
        pha
        lda facexp
        pha
        lda tmpy
        pha
        lda tmpx
        pha
        rts

; NEXT
        .segment "C8"  ; packed
next:   pla
        pla
@again: lda #0
        sta forpnt+1
        jsr chrgot
        beq @find
        sta tmp0                ; a one-letter name (then the end, ':' or ','): if it is
        tsx                     ; the innermost loop's variable, no search is needed
        lda $0101,x
        cmp #TK_FOR
        bne @look
        ldy #1
        lda (txtptr),y
        beq @one
        cmp #':'
        beq @one
        cmp #','
        bne @look
@one:   lda $0102,x
        sec
        sbc #2
        sta index
        lda $0103,x
        sbc #0
        sta index+1
        dey
        lda (index),y
        cmp tmp0
        bne @look
        iny
        lda (index),y
        bne @look
        lda $0102,x
        sta forpnt
        lda $0103,x
        sta forpnt+1
        jsr chrget
        jmp @find
@look:  jsr ptrget
        sta forpnt
        sty forpnt+1
@find:  tsx
        jsr fndfor
        beq @got
        ldx #ERR_NEXTWOFOR
        jmp error
@got:   txs
        stx tmpx
        lda $0102,x
        sta forpnt
        lda $0103,x
        sta forpnt+1
        lda forpnt
        ldy forpnt+1
        jsr movfm
        ldx tmpx                ; STEP 1 (the usual case) on a value from 1 up to 2^32:
        lda $0104,x             ; one bit added to the mantissa in place
        cmp #$81
        bne @add
        lda $0105,x
        ora $0106,x
        ora $0107,x
        ora $0108,x
        bne @add
        lda facsgn
        bmi @add
        lda #160
        sec
        sbc facexp
        bcc @add
        cmp #32
        bcs @add
        tay                     ; the unit is bit 160 - exponent of the 32-bit mantissa
        and #7
        tax
        lda #1
:       dex
        bmi :+
        asl
        bne :-
:       sta tmp0
        tya
        lsr
        lsr
        lsr
        eor #3
        tax
        lda tmp0
        clc
:       adc facho,x
        sta facho,x
        bcc @store
        lda #0
        dex
        bpl :-
        ror facho               ; carried out of the top: one more bit of exponent
        ror facho+1
        ror facho+2
        ror facho+3
        ror facov
        inc facexp
        bne @store              ; (always)
@add:   lda tmpx
        clc
        adc #4
        ldy #1
        bcc :+
        iny
:       jsr conupk
        jsr fadd
@store: ldx forpnt
        ldy forpnt+1
        jsr movmf
        lda tmpx
        clc
        adc #14
        ldy #1
        bcc :+
        iny
:       jsr conupk
        jsr fcmpaf              ; sign of (limit - variable)
        ldx tmpx
        tay
        beq :+
        eor #$FE                ; now of (variable - limit)
:       cmp $0109,x             ; the loop ends when it is the step's sign (0 for STEP 0)
        beq @done
@loop:  lda $010A,x
        sta txtptr
        lda $010B,x
        sta txtptr+1
        lda $010C,x
        sta curlin
        lda $010D,x
        sta curlin+1
        jmp newstt
@done:  txa
        clc
        adc #18
        tax
        txs
        jsr chrgot
        cmp #','
        bne :+
        jsr chrget
        jmp @again
:       jmp newstt

; Looks for the FOR frame of variable forpnt (any, if its high byte is 0) on the stack
; from $0101+X: Z set and X at the frame if found.
        .segment "C18"  ; packed
fndfor: lda $0101,x
        cmp #TK_FOR
        bne @rts
        lda forpnt+1
        beq @rts
        lda $0102,x
        cmp forpnt
        bne @nx
        lda $0103,x
        cmp forpnt+1
        beq @rts
@nx:    txa
        clc
        adc #18
        tax
        bcc fndfor
@rts:   rts


; LIST [from][-[to]]
        .segment "C42"  ; packed
list:   lda #0
        sta linnum
        sta linnum+1
        lda #$FF
        sta forpnt
        sta forpnt+1
        jsr chrgot
        bcs :+
        jsr linget
        lda linnum
        sta forpnt
        lda linnum+1
        sta forpnt+1
:       jsr chrgot
        cmp #TK_MINUS
        bne @range
        lda #$FF
        sta forpnt
        sta forpnt+1
        jsr chrget
        bcs @range
        lda linnum
        pha
        lda linnum+1
        pha
        jsr linget
        lda linnum
        sta forpnt
        lda linnum+1
        sta forpnt+1
        pla
        sta linnum+1
        pla
        sta linnum
@range: jsr fndlin
@line:  ldy #1
        lda (lowtr),y
        beq @end
        ldy #3
        lda (lowtr),y
        cmp forpnt+1
        bcc @ok
        bne @end
        dey
        lda (lowtr),y
        cmp forpnt
        beq @ok
        bcs @end
@ok:    jsr STOP
        beq @end
        ldy #2
        lda (lowtr),y
        tax
        iny
        lda (lowtr),y
        jsr linprt
        lda #' '
        jsr CHROUT
        lda #0
        sta garbfl
        ldy #4
@ch:    lda (lowtr),y
        beq @eol
        sty tmpy
        jsr qplop
        ldy tmpy
        iny
        bne @ch
@eol:   jsr crdo
        ldy #0
        lda (lowtr),y
        tax
        iny
        lda (lowtr),y
        stx lowtr
        sta lowtr+1
        jmp @line
@end:   jmp ready               ; in a program too: LIST ends it

; Prints one program byte as LIST shows it: keywords spelt out outside quotes.
        .segment "C13"  ; packed
qplop:  jmp (iqplop)
        .segment "C18"  ; packed
qplop1: cmp #'"'
        bne :+
        pha
        lda garbfl
        eor #$FF
        sta garbfl
        pla
:       bit garbfl
        bmi @raw
        cmp #$FF
        beq @raw
        cmp #$80
        bcc @raw
        jmp prtkw
@raw:   jmp CHROUT


; END and STOP
        .segment "C18"  ; packed
cend:   jsr savecont
        jmp ready
        .segment "C19"  ; packed
cstop:  jmp breakc

; RESTORE
        .segment "C18"  ; packed
restore:
restor1:
        lda txttab
        sec
        sbc #1
        sta datptr
        lda txttab+1
        sbc #0
        sta datptr+1
        rts


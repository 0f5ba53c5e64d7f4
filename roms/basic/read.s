; READ: values from DATA statements, in program order, into variables. datptr is the
; DATA text position: just after an item, or at the end of a statement (RESTORE: the
; start of the program).

read:   jsr ptrget
        sta forpnt
        sty forpnt+1
        lda valtyp
        pha
        lda intflg
        pha
        lda datptr
        sta inpptr
        lda datptr+1
        sta inpptr+1
        jsr swaptx
        ldy #0
        lda (txtptr),y
        cmp #','
        bne :+
        jsr chrget
        jmp @item
:       jsr finddata
@item:  pla
        sta intflg
        pla
        sta valtyp
        bne @str
        jsr finsgn
        jsr chrgot
        beq :+
        cmp #','
        beq :+
        lda datlin              ; the error names the DATA line, as on the C64
        sta curlin
        lda datlin+1
        sta curlin+1
        jmp synerr
:       jsr swaptx
        jsr storenum
        jmp @next
@str:   jsr chrgot
        cmp #'"'
        bne @plain
        jsr strlit
        jmp @strok
@plain: lda txtptr              ; up to a comma, colon or the line end
        sta index2
        lda txtptr+1
        sta index2+1
        ldy #0
:       lda (index2),y
        beq :+
        cmp #','
        beq :+
        cmp #':'
        beq :+
        iny
        bne :-
:       tya
        pha
        jsr adtxt
        pla
        jsr putnew
@strok: jsr swaptx
        jsr letstr
@next:  lda inpptr
        sta datptr
        lda inpptr+1
        sta datptr+1
        jsr chrgot
        cmp #','
        bne :+
        jsr chrget
        jmp read
:       rts

; Exchanges TXTPTR and inpptr.
swaptx: ldx #1
:       lda txtptr,x
        ldy inpptr,x
        sta inpptr,x
        sty txtptr,x
        dex
        bpl :-
        rts

; TXTPTR (in the data text) to just after the next DATA token; OUT OF DATA at the end.
finddata:
        lda #0
        sta tmp0
@l:     ldy #0
        lda (txtptr),y
        bne @ch
        ; end of a line: the next one
        iny
        iny
        lda (txtptr),y
        bne :+
        ldx #ERR_OUTOFDATA
        jmp error
:       iny
        lda (txtptr),y
        sta datlin
        iny
        lda (txtptr),y
        sta datlin+1
        lda #5
        jsr adtxt
        lda #0
        sta tmp0
        jmp @l
@ch:    cmp #'"'
        bne :+
        lda tmp0
        eor #$FF
        sta tmp0
        jmp @n
:       ldx tmp0
        bne @n
        cmp #TK_DATA
        beq @found
@n:     inc txtptr
        bne @l
        inc txtptr+1
        bne @l
@found: jmp chrget

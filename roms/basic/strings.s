; Strings: descriptors (length, address) in variables, arrays and three temporaries;
; the text lives in program text (literals) or in string space, which grows down from
; MEMSIZ to FRETOP and is compacted by the garbage collector when it meets STREND.
; A string result in FAC is the address of its descriptor at facho+2/facho+3.


; Allocates A bytes of string space: frespc = fretop = address. Keeps A.
        .segment "C18"  ; packed
getspa: sta strlen
        lsr garbfl              ; (bit 7 of garbfl = collected once already)
@try:   lda fretop
        sec
        sbc strlen
        tax
        lda fretop+1
        sbc #0
        bcc @gc
        cmp strend+1
        bcc @gc
        bne @ok
        cpx strend
        bcc @gc
@ok:    stx fretop
        sta fretop+1
        stx frespc
        sta frespc+1
        lda strlen
        rts
@gc:    bit garbfl
        bmi @om
        jsr garbag
        sec
        ror garbfl
        bne @try
@om:    jmp omerr

; Pushes a temporary descriptor for length A at index2 (address) and makes it the FAC
; result.
        .segment "C8"  ; packed
putnew: ldx temppt
        cpx #tempst+9
        bcc :+
        jmp ftcerr
:       sta 0,x
        lda index2
        sta 1,x
        lda index2+1
        sta 2,x
        stx dscptr
        lda #0
        sta dscptr+1
        stx lastpt
        inx
        inx
        inx
        stx temppt
        lda #$FF
        sta valtyp
        rts

; Allocates a new string of length A: index2 = its address (for putnew).
        .segment "C18"  ; packed
strspa: jsr getspa
        lda frespc
        sta index2
        lda frespc+1
        sta index2+1
        lda strlen
        rts

; Frees the FAC string: A = length, index = text. A temporary descriptor is released;
; if its text is the newest string, that space is given back too.
        .segment "C11"  ; packed
frefac: lda dscptr
        ldy dscptr+1
fretmp: sta dscpnt
        sty dscpnt+1
        ldy #0
        lda (dscpnt),y
        pha
        iny
        lda (dscpnt),y
        sta index
        iny
        lda (dscpnt),y
        sta index+1
        lda dscpnt+1
        bne @done
        lda dscpnt
        clc
        adc #3
        cmp temppt
        bne @done
        lda dscpnt
        sta temppt
        ; newest string? give its space back
        lda index
        cmp fretop
        bne @done
        lda index+1
        cmp fretop+1
        bne @done
        pla
        pha
        clc
        adc fretop
        sta fretop
        bcc @done
        inc fretop+1
@done:  pla
        rts

; Releases the FAC descriptor if it is the newest temporary (text stays put).
        .segment "C18"  ; packed
popdsc: lda dscptr+1
        bne @rts
        lda dscptr
        clc
        adc #3
        cmp temppt
        bne @rts
        lda dscptr
        sta temppt
@rts:   rts

; String literal at TXTPTR (on the quote): a temporary descriptor pointing at the text.
        .segment "C11"  ; packed
strlit: lda txtptr
        clc
        adc #1
        sta index2
        lda txtptr+1
        adc #0
        sta index2+1
        ldy #0
@l:     lda (index2),y
        beq @end
        cmp #'"'
        beq @end
        iny
        bne @l
@end:   tya
        pha
        ; TXTPTR to the closing quote (or the line end)
        clc
        adc index2
        sta txtptr
        lda index2+1
        adc #0
        sta txtptr+1
        ldy #0
        lda (txtptr),y
        beq :+
        jsr chrget
        jmp :++
:       jsr chrgot
:       pla
        jmp putnew

; Copies A bytes from index to (frespc).
        .segment "C18"  ; packed
movstr: tay
        beq @rts
@l:     dey
        lda (index),y
        sta (frespc),y
        tya
        bne @l
@rts:   rts

; String concatenation: ARG descriptor (argho+2/3) + FAC descriptor.
        .segment "C26"  ; packed
concat: lda dscptr
        sta tempf1
        lda dscptr+1
        sta tempf1+1
        ldy #0
        lda (argho+2),y
        clc
        adc (dscptr),y
        bcc :+
        jmp sterr
:       jsr strspa              ; may move strings: the descriptors stay valid
        sta tempf1+2
        lda tempf1              ; release the right part first (newest temporary)
        ldy tempf1+1
        jsr fretmp
        sta tempf1+3
        lda index
        sta tempf1
        lda index+1
        sta tempf1+1
        lda argho+2
        ldy argho+3
        jsr fretmp
        pha
        jsr movstr
        pla
        clc
        adc frespc
        sta frespc
        bcc :+
        inc frespc+1
:       lda tempf1
        sta index
        lda tempf1+1
        sta index+1
        lda tempf1+3
        jsr movstr
        lda tempf1+2
        jmp putnew

; Garbage collection: moves every live string up to the top of string space, highest
; first, and sets FRETOP below them.
        .segment "C15"  ; packed
garbag: lda memsiz
        sta tempf2              ; tempf2: top of the compacted area
        lda memsiz+1
        sta tempf2+1
@pass:  lda #0                  ; best string so far: address in defpnt, descriptor in dscpnt
        sta defpnt
        sta defpnt+1
        sta dscpnt
        sta dscpnt+1
        ; temporaries
        lda #tempst
@tmp:   cmp temppt
        beq @vars
        sta index
        lda #0
        sta index+1
        jsr gccand
        lda index
        clc
        adc #3
        bne @tmp
@vars:  lda vartab
        sta index
        lda vartab+1
        sta index+1
@vl:    lda index
        cmp arytab
        bne :+
        lda index+1
        cmp arytab+1
        beq @arrays
:       ldy #0
        lda (index),y
        bmi @vnext
        iny
        lda (index),y
        bpl @vnext
        lda index               ; a string variable: descriptor 2 bytes in
        clc
        adc #2
        sta index2
        lda index+1
        adc #0
        sta index2+1
        jsr gccand2
@vnext: lda index
        clc
        adc #7
        sta index
        bcc @vl
        inc index+1
        bne @vl
@arrays:
        lda arytab
        sta index
        lda arytab+1
        sta index+1
@al:    lda index
        cmp strend
        bne :+
        lda index+1
        cmp strend+1
        beq @move
:       ldy #2
        lda (index),y
        clc
        adc index
        sta resho               ; end of this array
        iny
        lda (index),y
        adc index+1
        sta resho+1
        ldy #0
        lda (index),y
        bmi @anext
        iny
        lda (index),y
        bpl @anext
        ldy #4                  ; skip the header
        lda (index),y
        asl
        adc #5
        adc index
        sta index
        bcc @el
        inc index+1
@el:    lda index
        cmp resho
        bne :+
        lda index+1
        cmp resho+1
        beq @anext
:       jsr gccand
        lda index
        clc
        adc #3
        sta index
        bcc @el
        inc index+1
        bne @el
@anext: lda resho
        sta index
        lda resho+1
        sta index+1
        jmp @al
@move:  lda dscpnt+1
        bne :+
        lda dscpnt
        bne :+
        ; nothing left below the top: string space starts there
        lda tempf2
        sta fretop
        lda tempf2+1
        sta fretop+1
        rts
:       ; move the string (length at (dscpnt)) to end at tempf2
        ldy #0
        lda (dscpnt),y
        sta resho+4
        lda tempf2
        sec
        sbc resho+4
        sta tempf2
        sta frespc
        lda tempf2+1
        sbc #0
        sta tempf2+1
        sta frespc+1
        lda defpnt
        sta index2
        lda defpnt+1
        sta index2+1
        ldy resho+4             ; top byte first: the string may move up over itself
@cp:    dey
        lda (index2),y
        sta (frespc),y
        tya
        bne @cp
        ldy #1
        lda frespc
        sta (dscpnt),y
        iny
        lda frespc+1
        sta (dscpnt),y
        jmp @pass

; Garbage collection candidate: descriptor at index. A string in string space, below
; the compacted top and above the best so far, becomes the best.
        .segment "C16"  ; packed
gccand: lda index
        sta index2
        lda index+1
        sta index2+1
gccand2:
        ldy #0
        lda (index2),y
        beq @rts
        iny
        lda (index2),y
        sta resho+2
        iny
        lda (index2),y
        sta resho+3
        ; >= fretop?
        cmp fretop+1
        bcc @rts
        bne :+
        lda resho+2
        cmp fretop
        bcc @rts
:       ; < top?
        lda resho+3
        cmp tempf2+1
        bcc :+
        bne @rts
        lda resho+2
        cmp tempf2
        bcs @rts
:       ; > best?
        lda resho+3
        cmp defpnt+1
        bcc @rts
        bne @take
        lda resho+2
        cmp defpnt
        bcc @rts
@take:  lda resho+2
        sta defpnt
        lda resho+3
        sta defpnt+1
        lda index2
        sta dscpnt
        lda index2+1
        sta dscpnt+1
@rts:   rts

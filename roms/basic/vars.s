; Simple variables (7 bytes: two name bytes, five value bytes) between VARTAB and
; ARYTAB, and arrays between ARYTAB and STREND. Name bytes: bit 7 of both set for an
; integer (%), of the second only for a string ($), of the first only for DEF FN.
; An array: name (2), total size (2), dimension count (1), sizes (2 each, low first),
; elements (5 float, 2 integer high first, 3 string descriptor).

arydims = $0120                 ; subscripts of the array being accessed (low, high)

; Is A a letter? Carry set if so.
        .segment "C18"  ; packed
isletc: cmp #'A'
        bcc @no
        cmp #'Z'+1
        bcc @yes
@no:    clc
        rts
@yes:   sec
        rts

; Finds (or creates) the variable named at TXTPTR. Returns its value address in varpnt
; and A/Y, valtyp/intflg set. X nonzero: DIM.
        .segment "C14"  ; packed
ptrget: ldx #0
ptrgt1: stx dimflg
        jsr chrgot
        jsr isletc
        bcs :+
        jmp synerr
:       sta varnam
        ldx #0
        stx valtyp
        stx intflg
        stx varnam+1
        jsr chrget
        bcc @second
        jsr isletc
        bcc @type
@second:
        sta varnam+1
@skip:  jsr chrget
        bcc @skip
        jsr isletc
        bcs @skip
@type:  cmp #'$'
        bne @notstr
        lda #$FF
        sta valtyp
        bne @flag2
@notstr:
        cmp #'%'
        bne @plain
        lda subflg
        bne @syn
        lda #$80
        sta intflg
        ora varnam
        sta varnam
@flag2: lda varnam+1
        ora #$80
        sta varnam+1
        jsr chrget
@plain: cmp #'('
        bne @simple
        lda subflg
        bne @simple
        jmp isary
@syn:   jmp synerr
@simple:
        bit subflg              ; DEF/FN: a function name
        bvc :+
        lda varnam
        ora #$80
        sta varnam
:       lda #0
        sta subflg
; Looks up the simple variable varnam.
findvar:
        lda vartab
        sta index2
        lda vartab+1
        sta index2+1
@l:     lda index2
        cmp arytab
        bne @cmp
        lda index2+1
        cmp arytab+1
        beq @new
@cmp:   ldy #0
        lda (index2),y
        cmp varnam
        bne @next
        iny
        lda (index2),y
        cmp varnam+1
        beq @found
@next:  lda index2
        clc
        adc #7
        sta index2
        bcc @l
        inc index2+1
        bne @l
@new:   lda evalfl
        beq @create
        lda #<fzero             ; reading a variable that was never set
        ldy #>fzero
        sta varpnt
        sty varpnt+1
        rts
@create:
        ; make room: move the arrays up by 7 bytes
        lda strend
        clc
        adc #7
        tax
        lda strend+1
        adc #0
        jsr chkmem
        stx index2              ; the new STREND (A = its high byte)
        sta index2+1
        lda strend
        sta index
        lda strend+1
        sta index+1
        stx strend
        lda index2+1
        sta strend+1
        lda arytab
        sta lowtr
        lda arytab+1
        sta lowtr+1
        jsr moveup
        lda arytab
        sta index2
        lda arytab+1
        sta index2+1
        lda arytab
        clc
        adc #7
        sta arytab
        bcc :+
        inc arytab+1
:       ldy #0
        lda varnam
        sta (index2),y
        iny
        lda varnam+1
        sta (index2),y
        lda #0
:       iny
        sta (index2),y
        cpy #6
        bne :-
@found: lda index2
        clc
        adc #2
        sta varpnt
        tax
        lda index2+1
        adc #0
        sta varpnt+1
        tay
        txa
        rts

; OUT OF MEMORY unless A (high) X (low) stays below the string space (after a
; garbage collection if needed).
        .segment "C18"  ; packed
chkmem: cmp fretop+1
        bcc @ok
        bne @gc
        cpx fretop
        bcc @ok
@gc:    pha
        txa
        pha
        jsr garbag
        pla
        tax
        pla
        cmp fretop+1
        bcc @ok
        bne @err
        cpx fretop
        bcc @ok
@err:   jmp omerr
@ok:    rts

; An array element: the subscripts follow at TXTPTR ('(').
        .segment "C5"  ; packed
isary:  lda dimflg
        pha
        lda valtyp
        pha
        lda intflg
        pha
        lda varnam
        pha
        lda varnam+1
        pha
        lda #0
        pha                     ; subscript count
@idx:   jsr chrget
        jsr frmnum
        jsr ayint
        cmp #0
        bpl :+
        jmp iqerr
:       sta tmp0
        pla
        tax
        inx
        cpx #16
        bcc :+
        jmp bserr
:       lda tmp0
        pha
        tya
        pha
        txa
        pha
        jsr chrgot
        cmp #','
        beq @idx
        jsr chkcls
        pla
        sta dimcnt
        tax
        dex
@pull:  pla
        sta arydims,x
        pla
        sta arydims+16,x
        dex
        bpl @pull
        pla
        sta varnam+1
        pla
        sta varnam
        pla
        sta intflg
        pla
        sta valtyp
        pla
        sta dimflg
        ; element size
        ldx #5
        lda intflg
        bpl :+
        ldx #2
:       lda valtyp
        beq :+
        ldx #3
:       stx four6
        ; search
        lda arytab
        sta index2
        lda arytab+1
        sta index2+1
@l:     lda index2
        cmp strend
        bne @cmp
        lda index2+1
        cmp strend+1
        beq @notfound
@cmp:   ldy #0
        lda (index2),y
        cmp varnam
        bne @next
        iny
        lda (index2),y
        cmp varnam+1
        beq @found
@next:  ldy #2
        lda (index2),y
        clc
        adc index2
        tax
        iny
        lda (index2),y
        adc index2+1
        sta index2+1
        stx index2
        jmp @l
@found: lda dimflg
        beq :+
        ldx #ERR_REDIM
        jmp error
:       ldy #4
        lda (index2),y
        cmp dimcnt
        beq @elem
        jmp bserr
@notfound:
        jsr mkary
@elem:  ; offset = ((i_n * d_(n-1)) + ...) computed from the last subscript down
        lda #0
        sta linnum
        sta linnum+1
        ldx dimcnt
        dex
@dim:   txa
        asl
        clc
        adc #5
        tay
        ; check the subscript against the size
        lda arydims,x
        cmp (index2),y
        iny
        lda arydims+16,x
        sbc (index2),y
        dey
        bcc @inrange
        jmp bserr
@inrange:
        ; linnum = linnum * size + subscript
        lda (index2),y
        sta tmp0
        iny
        lda (index2),y
        sta tmp1
        jsr umul16
        lda linnum
        clc
        adc arydims,x
        sta linnum
        lda linnum+1
        adc arydims+16,x
        sta linnum+1
        dex
        bpl @dim
        ; times element size
        lda four6
        sta tmp0
        lda #0
        sta tmp1
        jsr umul16
        ; plus header
        lda dimcnt
        asl
        adc #5
        adc linnum
        tax
        lda linnum+1
        adc #0
        tay
        txa
        clc
        adc index2
        sta varpnt
        tya
        adc index2+1
        sta varpnt+1
        tay
        lda varpnt
        rts

; linnum = linnum * (tmp1:tmp0), 16 bits; OUT OF MEMORY on overflow. Keeps X.
        .segment "C11"  ; packed
umul16: stx tmpx
        lda #0
        sta resho
        sta resho+1
        ldx #16
        lda linnum+1            ; a factor below 256 needs only 8 steps
        bne @l
        lda linnum
        beq @end                ; (0: the product is 0)
        sta linnum+1
        lda #0
        sta linnum
        ldx #8
@l:     asl resho
        rol resho+1
        bcs @ovf
        asl linnum
        rol linnum+1
        bcc @no
        lda resho
        clc
        adc tmp0
        sta resho
        lda resho+1
        adc tmp1
        sta resho+1
        bcs @ovf
@no:    dex
        bne @l
@end:   lda resho
        sta linnum
        lda resho+1
        sta linnum+1
        ldx tmpx
        rts
@ovf:   jmp omerr

; Creates array varnam at STREND (index2 = STREND): sizes are the subscripts + 1 for
; DIM, 11 otherwise.
        .segment "C24"  ; packed
mkary:  ; size in elements = product of the dimension sizes
        lda #1
        sta linnum
        lda #0
        sta linnum+1
        ldx dimcnt
        dex
        ldy #5
@d:     lda dimflg
        bne @dimsz
        lda #11
        sta tmp0
        lda #0
        sta tmp1
        beq @store
@dimsz: lda arydims,x
        clc
        adc #1
        sta tmp0
        lda arydims+16,x
        adc #0
        sta tmp1
@store: ; sizes are stored in the order of the subscripts
        txa
        pha
        asl
        adc #5
        tay
        lda tmp0
        sta (index2),y
        iny
        lda tmp1
        sta (index2),y
        pla
        tax
        jsr umul16
        dex
        bpl @d
        lda four6
        sta tmp0
        lda #0
        sta tmp1
        jsr umul16
        lda dimcnt
        asl
        adc #5
        adc linnum
        sta linnum
        bcc :+
        inc linnum+1
        beq @om
:       lda linnum
        clc
        adc index2
        tax
        lda linnum+1
        adc index2+1
        bcs @om
        jsr chkmem
        stx strend
        sta strend+1
        ldy #0
        lda varnam
        sta (index2),y
        iny
        lda varnam+1
        sta (index2),y
        iny
        lda linnum
        sta (index2),y
        iny
        lda linnum+1
        sta (index2),y
        iny
        lda dimcnt
        sta (index2),y
        ; clear the elements
        lda dimcnt
        asl
        adc #5
        adc index2
        sta index
        lda index2+1
        adc #0
        sta index+1
        ldy #0
@clr:   lda index
        cmp strend
        bne :+
        lda index+1
        cmp strend+1
        beq @done
:       tya
        sta (index),y
        inc index
        bne @clr
        inc index+1
        bne @clr
@done:  rts
@om:    jmp omerr


; DIM: creates each array named.
        .segment "C18"  ; packed
dim:    ldx #1
        jsr ptrgt1
        jsr chrgot
        cmp #','
        bne @rts
        jsr chrget
        jmp dim
@rts:   rts

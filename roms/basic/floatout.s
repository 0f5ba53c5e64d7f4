; Number output: FAC as the text PRINT and STR$ show.

digbuf  = $0111                 ; nine decimal digits of the number being printed

; Formats FAC as text at fbuffr: sign or space, then digits as C64 users know them.
        .segment "C6"  ; packed
fout:   ldy #' '
        lda facsgn
        bpl :+
        ldy #'-'
:       sty fbuffr
        ldy #1
        lda facexp
        bne @nz
        lda #'0'
        sta fbuffr+1
        lda #0
        sta fbuffr+2
        rts
@nz:    lda #0
        sta facsgn
        sta decexp
@up:    lda #<c1e8
        ldy #>c1e8
        jsr fcmpmag
        bcs @down
        jsr mul10
        dec decexp
        jmp @up
@down:  lda #<c1e9
        ldy #>c1e9
        jsr fcmpmag
        bcc @ok
        jsr div10
        inc decexp
        jmp @down
@ok:    lda #<fhalf
        ldy #>fhalf
        jsr conupk
        jsr fadd
        jsr qint
        ldx #0                  ; power index
        ldy #0                  ; digit index
@digit: lda #'0'
        sta digbuf,y
@sub:   sec
        lda facho+3
        sbc pow10+3,x
        sta tempf1+3
        lda facho+2
        sbc pow10+2,x
        sta tempf1+2
        lda facho+1
        sbc pow10+1,x
        sta tempf1+1
        lda facho
        sbc pow10,x
        bcc @next
        sta facho
        lda tempf1+1
        sta facho+1
        lda tempf1+2
        sta facho+2
        lda tempf1+3
        sta facho+3
        lda digbuf,y
        adc #0                  ; carry is set: +1
        sta digbuf,y
        bne @sub
@next:  inx
        inx
        inx
        inx
        iny
        cpy #9
        bne @digit
        ; last significant digit
        ldy #9
:       dey
        lda digbuf,y
        cmp #'0'
        beq :-
        iny
        sty tmp0                ; number of digits
        lda decexp
        clc
        adc #8
        sta decexp              ; value = d.ddd * 10^decexp
        ldx #1                  ; output index
        ldy #1                  ; digits before the point: 1 in E notation
        cmp #9
        bcc @fixed
        cmp #$FE
        bcc @digits
        bne @fixed
        ; 10^-2: one more leading zero
        ldy #9
:       lda digbuf-1,y
        sta digbuf,y
        dey
        bne :-
        lda #'0'
        sta digbuf
        inc tmp0
        lda #$FF
@fixed: tay
        iny                     ; digits before the point
        lda #0
        sta decexp              ; no exponent
@digits:
        sty tmp1
        ldy #0
@dl:    cpy tmp0
        bcc @emit
        cpy tmp1
        bcs @expo
@emit:  cpy tmp1
        bne :+
        lda #'.'
        sta fbuffr,x
        inx
:       lda digbuf,y
        sta fbuffr,x
        inx
        iny
        bne @dl
@expo:  lda decexp
        beq @term
        lda #'E'
        sta fbuffr,x
        inx
        lda #'+'
        ldy decexp
        bpl :+
        lda #0
        sec
        sbc decexp
        sta decexp
        lda #'-'
:       sta fbuffr,x
        inx
        lda decexp
        jsr twodig
        pha
        tya
        sta fbuffr,x
        inx
        pla
        sta fbuffr,x
        inx
@term:  lda #0
        sta fbuffr,x
        rts


.macro be32 v
        .byte <(v >> 24), <(v >> 16), <(v >> 8), <v
.endmacro
        .segment "C18"  ; packed
pow10:  be32 100000000
        be32 10000000
        be32 1000000
        be32 100000
        be32 10000
        be32 1000
        be32 100
        be32 10
        be32 1

c1e8:   .byte $9B, $3E, $BC, $1F, $F0   ; 99999999.5
        .segment "C18"  ; packed
c1e9:   .byte $9E, $6E, $6B, $27, $FE   ; 999999999.5

; A (0-99) as two digits: Y = the tens, A = the units (PETSCII).
        .segment "C35"  ; packed
twodig: ldy #'0'-1
        sec
:       iny
        sbc #10
        bcs :-
        adc #'0'+10
        rts

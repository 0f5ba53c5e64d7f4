; Number input: the digits of a number in the program text or in DATA/INPUT into FAC.

decexp  = $71                   ; decimal exponent (number input, and output in floatout.s)
finflg  = $72                   ; number input: bit 7 point seen, bit 6 exponent negative
dpcnt   = arisgn                ; number input: digits after the point

; Parses the number at TXTPTR (digits, point, exponent) into FAC.
        .segment "C13"  ; packed
fin:    jsr zerofac
        sta dpcnt
        sta decexp
        sta finflg
        sta facho               ; the leading digits as a 32-bit integer first: exact
        sta facho+1             ; and far quicker than a float step per digit
        sta facho+2
        sta facho+3
        jsr chrgot
@int:   bcs @intend
        and #$0F
        tay
        lda facho               ; up to 249 in one byte
        ora facho+1
        ora facho+2
        bne @wide
        lda facho+3
        cmp #25
        bcs @wide
        asl
        asl
        adc facho+3
        asl
        sta facho+3
        tya
        adc facho+3             ; (carry clear: at most 249)
        sta facho+3
        jsr chrget
        jmp @int
@wide:  ldx facho
        cpx #$19                ; ten times more could overflow: on as a float
        bcs @intend
        tya
        pha
        ldx #3
:       lda facho,x
        sta resho,x
        dex
        bpl :-
        jsr @shl
        jsr @shl
        ldx #3                  ; (carry clear: nothing shifted out)
:       lda facho,x
        adc resho,x
        sta facho,x
        dex
        bpl :-
        jsr @shl                ; * 10
        pla
        ldx #3
:       adc facho,x             ; + the digit (carry clear)
        sta facho,x
        lda #0
        dex
        bpl :-
        jsr chrget
        jmp @int
@shl:   asl facho+3
        rol facho+2
        rol facho+1
        rol facho
        rts
@intend:
        ldx #160
        lda facho
        ora facho+1
        ora facho+2
        bne :+
        lda facho+3             ; below 256: the byte moves up at once
        sta facho
        lda #0
        sta facho+3
        ldx #136
:       stx facexp
        jsr normal
        jsr chrgot
@loop:  bcc @digit
        cmp #'.'
        bne @notpt
        bit finflg
        bmi @end
        lda #$80
        sta finflg
        jsr chrget
        jmp @loop
@notpt: cmp #'E'
        bne @end
        jsr chrget
        cmp #TK_MINUS
        beq @eneg
        cmp #'-'
        beq @eneg
        cmp #TK_PLUS
        beq @epos
        cmp #'+'
        beq @epos
        jsr chrgot
        jmp @edig
@eneg:  lda finflg
        ora #$40
        sta finflg
@epos:  jsr chrget
@edig:  bcs @end
        sbc #'0'-1              ; carry clear: subtract '0'
        tay
        lda decexp
        cmp #4
        bcs @big
        asl
        asl
        adc decexp
        asl
        sta decexp
        tya
        adc decexp
        sta decexp
        bcc @enext
@big:   lda #40                 ; far beyond the range either way
        sta decexp
@enext: jsr chrget
        jmp @edig
@digit: pha
        jsr mul10
        pla
        sec
        sbc #'0'
        pha
        jsr movfa
        pla
        jsr sngflt
        jsr fadd
        bit finflg
        bpl :+
        inc dpcnt
:       jsr chrget
        jmp @loop
@end:   lda decexp
        bit finflg
        bvc :+
        eor #$FF
        clc
        adc #1
:       sec
        sbc dpcnt
        sta decexp
        beq @rts
        bmi @div
@mul:   jsr mul10
        dec decexp
        bne @mul
        beq @rts
@div:   lda decexp                ; beyond 10^-38: a tenth at a time, down to there
        cmp #<-38
        bcs @pow
        jsr div10
        inc decexp
        bne @div
@pow:   jsr pushfac             ; then one division by 10^n (exact up to 10^12)
        lda #<fone
        ldy #>fone
        jsr movfm
:       jsr mul10
        inc decexp
        bne :-
        jsr pullarg
        jmp fdiv
@rts:   rts

; A number with an optional sign, as typed or in DATA.
        .segment "C18"  ; packed
finsgn: jsr chrgot
        cmp #'-'
        bne :+
        jsr chrget
        jsr fin
        jmp negfac
:       cmp #'+'
        bne :+
        jsr chrget
:       jmp fin

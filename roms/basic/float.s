; Five-byte floating point arithmetic: exponent (bias 128, 0 = zero) and a 32-bit
; mantissa whose top bit holds the sign when packed. FAC ($61-$66, rounding byte $70)
; and ARG ($69-$6E) are unpacked: mantissa top bit set, sign in its own byte.
; Binary operations compute FAC = ARG op FAC. Number input is in floatin.s, output in
; floatout.s.

argov   = resho+4               ; bits shifted out of ARG while aligning
e16lo   = sgnflg                ; 16-bit exponent while multiplying/dividing
e16hi   = bits

; FAC (or ARG, conupk) = the packed number at A/Y.
        .segment "C42"  ; packed
movfm:  ldx #0
        stx facov
        skip2
conupk: ldx #argexp-facexp
        sta index
        sty index+1
        ldy #4
        lda (index),y
        sta facho+3,x
        dey
        lda (index),y
        sta facho+2,x
        dey
        lda (index),y
        sta facho+1,x
        dey
        lda (index),y
        sta facsgn,x
        ora #$80
        sta facho,x
        dey
        lda (index),y
        sta facexp,x
        rts

; The packed number at X/Y = FAC (rounded).
        .segment "C16"  ; packed
movmf:  stx index
        sty index+1
        jsr round
        ldy #4
        lda facho+3
        sta (index),y
        dey
        lda facho+2
        sta (index),y
        dey
        lda facho+1
        sta (index),y
        dey
        lda facsgn
        ora #$7F
        and facho
        sta (index),y
        dey
        lda facexp
        sta (index),y
        rts

; ARG = FAC (rounded) and FAC = ARG.
        .segment "C32"  ; packed
movfa:  jsr round
        ldx #5
:       lda facexp,x
        sta argexp,x
        dex
        bpl :-
        rts
        .segment "C18"  ; packed
movaf:  ldx #5
:       lda argexp,x
        sta facexp,x
        dex
        bpl :-
        lda #0
        sta facov
        rts

; Rounds the FAC mantissa by its rounding byte.
        .segment "C18"  ; packed
round:  lda facexp
        beq @clr
        lda facov
        bpl @clr
        inc facho+3
        bne @clr
        inc facho+2
        bne @clr
        inc facho+1
        bne @clr
        inc facho
        bne @clr
        lda #$80
        sta facho
        inc facexp
        bne @clr
        jmp ovferr
@clr:   lda #0
        sta facov
        rts

        .segment "C16"  ; packed
zerofac:
        lda #0
        sta facexp
        sta facsgn
        sta facov
        rts

; Shifts the FAC mantissa left until its top bit is set.
normal: lda facexp
        beq zerofac
        ldy #5
@byte:  lda facho
        bne @bits
        lda facho+1
        sta facho
        lda facho+2
        sta facho+1
        lda facho+3
        sta facho+2
        lda facov
        sta facho+3
        lda #0
        sta facov
        lda facexp
        sec
        sbc #8
        sta facexp
        bcc zerofac
        beq zerofac
        dey
        bne @byte
        beq zerofac
@bits:  bmi @done
        lda facho+1             ; one byte of bits (small whole numbers): shift it alone
        ora facho+2
        ora facho+3
        ora facov
        bne @bl
        lda facho
@b1:    dec facexp
        beq zerofac
        asl
        bpl @b1
        sta facho
        rts
@bl:    asl facov
        rol facho+3
        rol facho+2
        rol facho+1
        rol facho
        dec facexp
        beq zerofac
        lda facho
        bpl @bl
@done:  rts

; FAC = ARG - FAC
        .segment "C9"  ; packed
fsub:   jsr negfac              ; (a zero keeps its plain sign)
; FAC = ARG + FAC
fadd:   jsr round
        lda argexp
        bne :+
        rts
:       lda facexp
        bne :+
        jmp movaf
:       lda #0
        sta argov
        lda argexp
        cmp facexp
        bcc :+
        jsr movfa2              ; ARG is larger: swap
:       lda facexp
        sec
        sbc argexp
        cmp #41
        bcc :+
        jmp @done               ; ARG is too small to matter
:       tay
        beq @signs
@bytes: cpy #8                  ; whole bytes first
        bcc @bl
        lda argho+3
        sta argov
        lda argho+2
        sta argho+3
        lda argho+1
        sta argho+2
        lda argho
        sta argho+1
        lda #0
        sta argho
        tya
        sbc #8
        tay
        bne @bytes
        beq @signs
@bl:    lsr argho
        ror argho+1
        ror argho+2
        ror argho+3
        ror argov
        dey
        bne @bl
@signs: ldx #3
        lda argsgn
        eor facsgn
        bmi @sub
        clc
        lda facov
        adc argov
        sta facov
:       lda facho,x
        adc argho,x
        sta facho,x
        dex
        bpl :-
        bcc @done
        ror facho
        ror facho+1
        ror facho+2
        ror facho+3
        ror facov
        inc facexp
        bne @done
        jmp ovferr
@sub:   sec
        lda facov
        sbc argov
        sta facov
:       lda facho,x
        sbc argho,x
        sta facho,x
        dex
        bpl :-
        bcs @norm
        ldx #4                  ; negative: negate the 40 bits
        sec
        lda #0
        sbc facov
        sta facov
        dex
:       lda #0
        sbc facho,x
        sta facho,x
        dex
        bpl :-
        lda facsgn
        eor #$80
        sta facsgn
@norm:  jsr normal
@done:  jmp round

; FAC = FAC * 10 on the 40-bit mantissa (rounding byte included), so that a chain of
; them loses nothing: m*4 + m, then the exponent grows by one and by the overflow bits.
        .segment "C16"  ; packed
mul10:  lda facexp
        beq @rts
        ldx #4
:       lda facho,x
        sta resho,x
        dex
        bpl :-
        lda facov
        sta resho+4
        lda #0
        sta tmp0
        ldy #2
:       asl facov
        rol facho+3
        rol facho+2
        rol facho+1
        rol facho
        rol tmp0
        dey
        bne :-
        clc
        lda facov
        adc resho+4
        sta facov
        ldx #3
:       lda facho,x
        adc resho,x
        sta facho,x
        dex
        bpl :-
        lda tmp0
        adc #0
        sta tmp0
        ; m*5 is below 8: shift right until only the mantissa is left (exponent + 1 for
        ; the doubling, + 1 per shift)
        inc facexp
        beq @ovf
:       lsr tmp0
        ror facho
        ror facho+1
        ror facho+2
        ror facho+3
        ror facov
        inc facexp
        beq @ovf
        lda tmp0
        bne :-
@rts:   rts
@ovf:   jmp ovferr

; FAC = FAC / 10
        .segment "C34"  ; packed
div10:  jsr movfa
        lda #<ften
        ldy #>ften
        jsr movfm
        jmp fdiv

; FAC = ARG * FAC
        .segment "C42"  ; packed
fmul:   jsr round
        lda facexp
        bne *+5
        jmp @rts
        lda argexp
        bne @go
        jmp zerofac
@go:    lda argsgn
        eor facsgn
        sta facsgn
        lda #0                  ; product in resho..resho+4 (the top 40 bits kept)
        sta resho
        sta resho+1
        sta resho+2
        sta resho+3
        sta resho+4
        ldx #3                  ; multiplier bytes from the lowest up
@byte:  lda facho,x
        bne @bits
        lda resho+3             ; a zero byte: the product moves right by 8 at once
        sta resho+4
        lda resho+2
        sta resho+3
        lda resho+1
        sta resho+2
        lda resho
        sta resho+1
        lda #0
        sta resho
        beq @next
@bits:  ldy #8
@bit:   lsr facho,x
        bcc @noadd
        clc
        lda resho+3
        adc argho+3
        sta resho+3
        lda resho+2
        adc argho+2
        sta resho+2
        lda resho+1
        adc argho+1
        sta resho+1
        lda resho
        adc argho
        sta resho
@noadd: ror resho
        ror resho+1
        ror resho+2
        ror resho+3
        ror resho+4
        dey
        bne @bit
@next:  dex
        bpl @byte
        lda resho+4
        sta facov
        lda resho
        sta facho
        lda resho+1
        sta facho+1
        lda resho+2
        sta facho+2
        lda resho+3
        sta facho+3
        ; exponent: argexp + facexp - 128
        lda #0
        sta e16hi
        lda argexp
        clc
        adc facexp
        bcc :+
        inc e16hi
:       sec
        sbc #128
        sta e16lo
        bcs :+
        dec e16hi
:       jsr setexp
        jsr normal
        jmp round
@rts:   rts

; FAC's exponent = e16 if it fits; zero below, OVERFLOW above.
        .segment "C18"  ; packed
setexp: lda e16hi
        bmi @zero
        bne @ovf
        lda e16lo
        beq @zero
        sta facexp
        rts
@zero:  pla
        pla
        jmp zerofac
@ovf:   jmp ovferr

; FAC = ARG / FAC
        .segment "C40"  ; packed
fdiv:   jsr round
        lda facexp
        bne :+
        jmp dzerr
:       lda argexp
        bne :+
        jmp zerofac
:       lda argsgn
        eor facsgn
        sta facsgn
        lda #0
        sta e16hi
        lda argexp
        sec
        sbc facexp
        bcs :+
        dec e16hi
:       clc
        adc #129
        sta e16lo
        bcc :+
        inc e16hi
:       lda #0
        sta resho
        ldx #3
:       lda argho,x
        sta resho+1,x
        dex
        bpl :-
        ; remainder below the divisor: double it so the quotient starts with a 1
        lda resho+1
        cmp facho
        bne :+
        lda resho+2
        cmp facho+1
        bne :+
        lda resho+3
        cmp facho+2
        bne :+
        lda resho+4
        cmp facho+3
:       bcs @start
        asl resho+4
        rol resho+3
        rol resho+2
        rol resho+1
        rol resho
        lda e16lo
        bne :+
        dec e16hi
:       dec e16lo
@start: lda #0                  ; quotient bytes tempf1..tempf1+3, then one more bit
        sta tmp0
@byte:  lda #1                  ; a marker bit: it leaves tmp1 when the byte is full
        ldx tmp0
        cpx #4
        bne :+
        lda #$80                ; (the rounding bit: just one)
:       sta tmp1
@bit:   sec                     ; trial subtraction, unrolled: this loop is most of a division
        lda resho+4
        sbc facho+3
        tax
        lda resho+3
        sbc facho+2
        sta tempf2+3
        lda resho+2
        sbc facho+1
        sta tempf2+2
        lda resho+1
        sbc facho
        tay
        lda resho
        sbc #0
        bcc @no
        sta resho               ; it fits: keep the difference (carry stays set)
        sty resho+1
        lda tempf2+2
        sta resho+2
        lda tempf2+3
        sta resho+3
        stx resho+4
@no:    rol tmp1                ; the quotient bit
        php
        asl resho+4
        rol resho+3
        rol resho+2
        rol resho+1
        rol resho
        plp
        bcc @bit
        ldx tmp0
        lda tmp1
        sta tempf1,x
        inc tmp0
        cpx #4
        bne @byte
        lsr                     ; the 33rd bit to the top of the rounding byte
        ror
        sta facov
        lda tempf1
        sta facho
        lda tempf1+1
        sta facho+1
        lda tempf1+2
        sta facho+2
        lda tempf1+3
        sta facho+3
        jsr setexp
        jmp round

; Compares ARG with FAC: A = 1 if ARG > FAC, 0 if equal, $FF if less (flags from A).
; Byte by byte, no subtraction: NEXT and every relation come through here.
        .segment "C19"  ; packed
fcmpaf: jsr round
        lda argexp
        bne @arg
        lda facexp              ; ARG is zero
        beq @eq
        lda facsgn
        bmi @gt
        bpl @lt
@arg:   lda facexp
        bne @both
        lda argsgn              ; FAC is zero
        bmi @lt
        bpl @gt
@both:  lda argsgn
        eor facsgn
        bpl @same
        lda argsgn              ; opposite signs: the sign of ARG decides
        bmi @lt
@gt:    lda #1
        rts
@same:  ldx #0                  ; exponent, then the mantissa from the top
@cmp:   lda argexp,x
        cmp facexp,x
        bne @diff
        inx
        cpx #5
        bne @cmp
@eq:    lda #0
        rts
@diff:  bcc @less               ; |ARG| > |FAC|: greater unless negative
        lda argsgn
        bpl @gt
        bmi @lt
@less:  lda argsgn
        bmi @gt
@lt:    lda #$FF
        rts

; Carry set if FAC >= the packed constant at A/Y (both positive).
        .segment "C18"  ; packed
fcmpmag:
        jsr conupk
        ldx #0
:       lda facexp,x
        cmp argexp,x
        bne @r
        inx
        cpx #5
        bne :-
@r:     rts

; Swaps FAC and ARG (sign and exponent included).
        .segment "C18"  ; packed
movfa2: pha
        ldx #5
:       lda facexp,x
        ldy argexp,x
        sta argexp,x
        sty facexp,x
        dex
        bpl :-
        pla
        rts

; A = sign of FAC: 1, 0 or $FF.
        .segment "C18"  ; packed
sign:   lda facexp
        beq @rts
        lda facsgn
        asl
        lda #$FF
        bcs @rts
        lda #1
@rts:   rts

; FAC = -FAC
        .segment "C15"  ; packed
negfac: lda facexp
        beq :+
        lda facsgn
        eor #$80
        sta facsgn
:       rts

; FAC = the signed 16-bit number A (high) Y (low).
        .segment "C18"  ; packed
givayf: ldx #0
        stx valtyp
        sta facho
        sty facho+1
        lda #0
        sta facsgn
        bit facho
        bpl :+
        lda #$FF
        sta facsgn
        lda #0
        sec
        sbc facho+1
        sta facho+1
        lda #0
        sbc facho
        sta facho
:       ldx #$90
; FAC = facho/facho+1 as a magnitude with exponent X (sign already in facsgn).
floatc: stx facexp
        lda #0
        sta facho+2
        sta facho+3
        sta facov
        jmp normal
; FAC = A (0-255)
        .segment "C18"  ; packed
sngflt: tay
        lda #0
        jmp givayf

; FAC = its integer part toward zero as a 32-bit two's complement number in
; facho..facho+3 (|FAC| < 2^32).
        .segment "C16"  ; packed
qint:   lda facexp
        cmp #161
        bcc :+
        jmp ovferr
:       cmp #129
        bcs :+
        lda #0
        sta facho
        sta facho+1
        sta facho+2
        sta facho+3
        rts
:       lda #160
        sec
        sbc facexp
        tay
        beq @sgn
@byte:  cpy #8                  ; whole bytes first
        bcc @bits
        lda facho+2
        sta facho+3
        lda facho+1
        sta facho+2
        lda facho
        sta facho+1
        lda #0
        sta facho
        tya
        sbc #8
        tay
        bne @byte
        beq @sgn
@bits:  lsr facho
        ror facho+1
        ror facho+2
        ror facho+3
        dey
        bne @bits
@sgn:   bit facsgn
        bpl @rts
        sec
        ldx #3
:       lda #0
        sbc facho,x
        sta facho,x
        dex
        bpl :-
@rts:   rts

; linnum = FAC as an address 0-65535 (ILLEGAL QUANTITY otherwise), also Y low and A high.
        .segment "C9"  ; packed
getadr: jsr facadr
        sty linnum
        sta linnum+1
        rts
; Y (low) / A (high) = FAC as an address 0-65535, Z set when A is 0; linnum stays as it is
; (POKE and WAIT keep their address there while the value is evaluated).
        .segment "C36"  ; packed
facadr: lda facexp
        cmp #145
        bcs @err
        bit facsgn
        bmi @neg
        jsr qint
        ldy facho+3
        lda facho+2
        rts
@neg:   cmp #0                  ; only a negative zero is an address
        bne @err
        tay
        rts
@err:   jmp iqerr

; FAC as a signed 16-bit number: A = high, Y = low (ILLEGAL QUANTITY outside).
        .segment "C18"  ; packed
ayint:  lda facexp
        cmp #145
        bcs @err
        jsr qint
        lda facho+2
        asl
        lda facho+1
        adc #0
        bne @err
        lda facho+2
        ldy facho+3
        rts
@err:   jmp iqerr

; INT(): the largest integer not above FAC.
        .segment "C16"  ; packed
int:    lda facexp
        cmp #160
        bcs @rts
        jsr round
        lda #0
        sta tmp0                ; fraction bits seen
        lda facexp
        sec
        sbc #128                ; integer bits
        bcs :+
        lda #0
:       sta tmp1
        ldx #0
@byte:  lda tmp1
        cmp #8
        bcs @keep
        tay
        lda facho,x
        and intmask,y
        pha
        eor facho,x
        ora tmp0
        sta tmp0
        pla
        sta facho,x
        lda #0
        sta tmp1
        beq @next
@keep:  sbc #8
        sta tmp1
@next:  inx
        cpx #4
        bne @byte
        lda facho
        bne :+
        sta facexp              ; keep the sign for the step below
:       lda tmp0
        beq @rts
        bit facsgn
        bpl @rts
        lda #<fmone
        ldy #>fmone
        jsr conupk
        jmp fadd
@rts:   rts
        .segment "C20"  ; packed
intmask:
        .byte $00, $80, $C0, $E0, $F0, $F8, $FC, $FE

        .segment "C18"  ; packed
fhalf:  .byte $80, $00, $00, $00, $00
        .segment "C18"  ; packed
fone:   .byte $81, $00, $00, $00, $00
        .segment "C18"  ; packed
fmone:  .byte $81, $80, $00, $00, $00
        .segment "C18"  ; packed
ften:   .byte $84, $20, $00, $00, $00
        .segment "C18"  ; packed
fpi:    .byte $82, $49, $0F, $DA, $A2
        .segment "C18"  ; packed
fzero:  .byte 0, 0, 0, 0, 0
        .segment "C18"  ; packed
rndseed:
        .byte $5A, $3C, $96, $E1, $27

; SQR, ^, RND, SIN, COS and the helpers of the series (in the KERNAL ROM's first BASIC area).
; Pushes FAC and pulls it into ARG or FAC; the caller's return address stays on top.
pullarg:
        ldx #<conupk
        ldy #>conupk
        bne pull5
pullfac:
        ldx #<movfm
        ldy #>movfm
pull5:  stx jmper+1
        sty jmper+2
        pla
        sta tmpx
        pla
        sta tmpy
        ldx #0
:       pla
        sta tempf2,x
        inx
        cpx #5
        bne :-
        lda tmpy
        pha
        lda tmpx
        pha
        lda #<tempf2
        ldy #>tempf2
        jmp jmper

; FAC = P(FAC) with the table at A/Y: degree, then the coefficients, highest first.
poly:   sta defpnt
        sty defpnt+1
        ldx #<tempf1
        ldy #>tempf1
        jsr movmf
        ldy #0
        lda (defpnt),y
        sta strlen
        inc defpnt
        bne :+
        inc defpnt+1
:       lda defpnt
        ldy defpnt+1
        jsr movfm
@l:     lda #<tempf1
        ldy #>tempf1
        jsr conupk
        jsr fmul
        lda defpnt
        clc
        adc #5
        sta defpnt
        bcc :+
        inc defpnt+1
:       lda defpnt
        ldy defpnt+1
        jsr conupk
        jsr fadd
        dec strlen
        bne @l
        rts

; FAC = FAC * P(FAC^2) with the table at A/Y.
polyx2: sta defpnt
        sty defpnt+1
        jsr pushfac
        jsr movfa
        jsr fmul
        lda defpnt
        ldy defpnt+1
        jsr poly
        jsr pullarg
        jmp fmul

; COS(x) = SIN(x + pi/2)
cosf:   jsr chknum
        lda #<fhalfpi
        ldy #>fhalfpi
        jsr conupk
        jsr fadd
        jmp sin1
; SIN: the fraction of a turn folded into the first quarter.
sinf:   jsr chknum
sin1:   lda #<f1o2pi
        ldy #>f1o2pi
        jsr conupk
        jsr fmul                ; turns
        jsr pushfac
        jsr int
        jsr pullarg
        jsr fsub                ; u - INT(u), in [0, 1)
        lda #0
        sta tansgn
        lda facexp              ; u >= 1/2 (exponent $80): the second half turn, negated
        cmp #$80
        bcc :+
        lda #<fmhalf
        ldy #>fmhalf
        jsr conupk
        jsr fadd
        lda #$80
        sta tansgn
:       lda facexp              ; u >= 1/4 (exponent $7F): mirrored, 1/2 - u
        cmp #$7F
        bcc :+
        lda #<fhalf
        ldy #>fhalf
        jsr conupk
        jsr fsub
:       lda #<f2pi
        ldy #>f2pi
        jsr conupk
        jsr fmul
        lda #<sintab
        ldy #>sintab
        jsr polyx2
        lda facexp
        beq :+
        lda facsgn
        eor tansgn
        sta facsgn
:       rts

; SQR by Newton's iteration. x = y * 2^(2k) with y in [1/2, 2): the first guess
; (y + 1) / 2 * 2^k is within 6%, so three steps reach the last bit.
sqrf:   jsr chknum
        lda facexp
        bne :+
        rts
:       lda facsgn
        bpl :+
        jmp iqerr
:       ldx #<defpnt
        ldy #0
        jsr movmf               ; x
        lda facexp
        sec
        sbc #128                ; the exponent E = 2k + r
        pha
        and #1
        ora #$80
        sta facexp              ; y = m * 2^r
        lda #<fone
        ldy #>fone
        jsr conupk
        jsr fadd
        pla
        cmp #$80
        ror                     ; k
        clc
        adc facexp
        sta facexp
        dec facexp              ; (y + 1) / 2 * 2^k
        lda #3
        sta charac
@it:    jsr pushfac
        lda #<defpnt
        ldy #0
        jsr conupk
        jsr fdiv                ; x / g
        jsr pullarg
        jsr fadd
        dec facexp
        dec charac
        bne @it
        rts


        .segment "HI1B"         ; after the entry at $E386
; ARG ^ FAC: small whole powers by repeated squaring (exact), others by EXP(y LOG x).
fpwr:   lda facexp
        bne :+
        lda #<fone
        ldy #>fone
        jmp movfm
:       jsr movfa2              ; FAC = base, ARG = y
        ldx #<tempf1
        ldy #0
        jsr movmf
        jsr movaf               ; FAC = y
        lda facexp
        cmp #137
        bcs @gen
        ldx #<defpnt
        ldy #0
        jsr movmf               ; y kept at defpnt (fcmpaf changes FAC and ARG)
        jsr int
        lda #<defpnt
        ldy #0
        jsr conupk
        jsr fcmpaf
        php
        lda #<defpnt
        ldy #0
        jsr movfm
        plp
        bne @gen
        jsr ayint
        sta tansgn
        tya
        bit tansgn
        bpl :+
        eor #$FF
        clc
        adc #1
:       sta linnum
        lda #<fone
        ldy #>fone
        jsr movfm
        ldx #8
@bit:   stx tmpx
        jsr movfa
        jsr fmul
        asl linnum
        bcc :+
        lda #<tempf1
        ldy #0
        jsr conupk
        jsr fmul
:       ldx tmpx
        dex
        bne @bit
        lda tansgn
        bpl :+
        lda #<fone
        ldy #>fone
        jsr conupk
        jmp fdiv
:       rts
@gen:   jsr pushfac             ; y
        lda #<tempf1
        ldy #0
        jsr movfm
        lda facexp
        bne :+
        jsr pullarg
        lda argsgn
        bpl @rts
        jmp dzerr
:       jsr logf
        jsr pullarg
        jsr fmul
        jmp expf
@rts:   rts

        .segment "HI1"
; RND: xorshift over the 32-bit state at rndx; negative arguments seed it, zero
; stirs in the timers.
rndf:   jsr chknum
        jsr sign
        tax
        beq @timer
        bpl @next
        ldx #3
:       lda facho,x
        eor facexp
        sta rndx,x
        dex
        bpl :-
        jmp @next
@timer: lda $DC04
        eor rndx+3
        sta rndx+3
        lda $DC05
        eor rndx+2
        sta rndx+2
        lda jiffy+2
        eor rndx+1
        sta rndx+1
@next:  lda rndx
        ora rndx+1
        ora rndx+2
        ora rndx+3
        bne :+
        lda #$A5
        sta rndx
:       ldy #13
        jsr @left
        ldy #17
        jsr @right
        ldy #5
        jsr @left
        ldx #3
:       lda rndx,x
        sta facho,x
        dex
        bpl :-
        lda #0
        sta facsgn
        sta facov
        lda #$80
        sta facexp
        jmp normal
@left:  jsr @copy
:       asl resho+3
        rol resho+2
        rol resho+1
        rol resho
        dey
        bne :-
        beq @mix
@right: jsr @copy
:       lsr resho
        ror resho+1
        ror resho+2
        ror resho+3
        dey
        bne :-
@mix:   ldx #3
:       lda resho,x
        eor rndx,x
        sta rndx,x
        dex
        bpl :-
        rts
@copy:  ldx #3
:       lda rndx,x
        sta resho,x
        dex
        bpl :-
        rts

; SGN (sgnfac: of the FAC as it is, for $BC39)
sgnf:   jsr chknum
sgnfac: jsr sign
        tay
        lda #0
        cpy #$FF
        bne :+
        lda #$FF
:       jmp givayf

; FRE: free bytes between arrays and strings (as a signed 16-bit number).
fref:   lda valtyp
        beq :+
        jsr frefac
:       jsr garbag
        lda fretop
        sec
        sbc strend
        tay
        lda fretop+1
        sbc strend+1
        jmp givayf


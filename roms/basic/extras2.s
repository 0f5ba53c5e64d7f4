; More functions carried when space allows: SQR, ^ and RND.
.ifdef WITH_EXTRAS2
; SQR by Newton's iteration from a guess with half the exponent.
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
        clc
        adc #128
        cmp #$80
        ror
        clc
        adc #128
        sta facexp
        lda #5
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
        jsr pushfac
        jsr int
        jsr pullarg
        jsr fcmpaf
        beq :+
        jsr movaf
        jmp @gen
:       jsr ayint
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

.else
sqrf = synerr
fpwr = synerr
rndf = synerr
.endif

; Expressions: precedence climbing over the binary operators, and the operands
; (numbers, strings, variables, parentheses, unary minus, NOT, functions).
; On entry TXTPTR is at the first character; on return CHRGOT gives the one after.

; Evaluates an expression into FAC (valtyp tells number or string).
        .segment "C9"  ; packed
frmevl: lda #0
; Evaluates operators with precedence >= A.
expr:   tsx
        cpx #$40
        bcs :+
        jmp omerr               ; nested too deep for the stack
:       pha
        jsr eval
        skip2
@done:  pla
        rts
@loop:  jsr chrgot
        sec
        sbc #TK_PLUS
        bcc @done
        cmp #TK_LT-TK_PLUS+1
        bcs @done
        tay
        lda prectab,y
        sta tmp0
        tsx
        cmp $0101,x
        bcc @done
        cpy #7
        bcc @arith
        lda #0
        sta opmask
@rel:   jsr chrgot
        sec
        sbc #TK_GT
        bcc @reldone
        cmp #3
        bcs @reldone
        tax
        lda relbits,x
        ora opmask
        sta opmask
        jsr chrget
        jmp @rel
@reldone:
        lda opmask
        ora #$80
        bne @push
@arith: tya
        pha
        jsr chrget
        pla
@push:  sta tmp1
        lda valtyp
        bne :+
        jsr round
:       ldx #0
:       lda facexp,x
        pha
        inx
        cpx #6
        bne :-
        lda valtyp
        pha
        lda tmp1
        pha
        lda tmp0
        clc
        adc #1
        jsr expr
        pla
        sta tmp1
        pla
        sta tmpy                ; left operand's type
        ldx #5
:       pla
        sta argexp,x
        dex
        bpl :-
        lda tmp1
        bpl @notrel
        ; relational: same types on both sides
        lda tmpy
        cmp valtyp
        bne @tm
        tax
        beq @numcmp
        jsr strcmp
        jmp @relres
@numcmp:
        jsr fcmpaf
@relres:
        ; A: 1 left greater, 0 equal, $FF less
        tax
        beq @eq
        bmi @lt
        lda #1
        bne @test
@eq:    lda #2
        bne @test
@lt:    lda #4
@test:  and tmp1
        beq @false
        lda #$FF
        tay
        bne @res
@false: lda #0
        tay
@res:   jsr givayf
        lda #0
        sta valtyp
        jmp @loop
@tm:    jmp tmerr
@notrel:
        lda tmp1
        bne @num
        lda tmpy                ; + on two strings joins them
        beq @num
        lda valtyp
        beq @tm
        jsr concat
        jmp @loop
@num:   lda tmpy
        ora valtyp
        bne @tm
        lda tmp1
        asl
        tay
        lda optab,y
        sta jmper+1
        lda optab+1,y
        sta jmper+2
        jsr jmper
        jmp @loop

        .segment "C18"  ; packed
prectab:
        .byte 5, 5, 6, 6, 8, 2, 1, 4, 4, 4
        .segment "C29"  ; packed
relbits:
        .byte 1, 2, 4
        .segment "C18"  ; packed
optab:  .word fadd, fsub, fmul, fdiv, fpwr, andop, orop

; AND / OR on 16-bit integers.
        .segment "C30"  ; packed
andop:  ldx #0
        skip2
orop:   ldx #1
        stx tmp1
        jsr ayint
        sta tempf1
        sty tempf1+1
        jsr movfa2
        jsr ayint
        ldx tmp1
        bne @or
        and tempf1
        pha
        tya
        and tempf1+1
        tay
        pla
        jmp givayf
@or:    ora tempf1
        pha
        tya
        ora tempf1+1
        tay
        pla
        jmp givayf

; Compares the ARG string with the FAC string: A = 1, 0 or $FF as for numbers.
        .segment "C37"  ; packed
strcmp: jsr frefac
        sta tempf1+2
        lda index
        sta tempf1
        lda index+1
        sta tempf1+1
        lda argho+2
        ldy argho+3
        jsr fretmp
        sta tempf1+3
        ldy #0
@l:     cpy tempf1+3
        beq @lend
        cpy tempf1+2
        beq @gt
        lda (index),y
        cmp (tempf1),y
        bne @diff
        iny
        bne @l
@lend:  cpy tempf1+2
        beq @eq
@lt:    lda #$FF
        rts
@gt:    lda #1
        rts
@eq:    lda #0
        rts
@diff:  bcc @lt
        bcs @gt

; One operand.
eval:   jmp (ieval)
        .segment "C2"  ; packed
eval1:  lda #0
        sta valtyp
        jsr chrgot
        bcs :+
        jmp fin
:       cmp #'.'
        bne :+
        jmp fin
:       jsr isletc
        bcs @var
        cmp #'"'
        bne :+
        jmp strlit
:       cmp #TK_MINUS
        beq @neg
        cmp #TK_PLUS
        bne :+
        jsr chrget
        jmp eval1
:       cmp #TK_NOT
        beq @not
        cmp #'('
        beq @paren
        cmp #$FF
        beq @pi
        cmp #TK_FN
        bne :+
        jmp fndoer
:       cmp #TK_SGN
        bcc @syn
        cmp #TK_MID+1
        bcs @syn
        jmp isfun
@syn:   jmp synerr
@pi:    jsr chrget
        lda #<fpi
        ldy #>fpi
        jmp movfm
@paren: jsr chrget
        jsr frmevl
        jmp chkcls
@neg:   jsr chrget
        lda #7
        jsr expr
        jsr chknum
        jmp negfac
@not:   jsr chrget
        lda #4
        jsr expr
        jsr chknum
        jsr ayint
        eor #$FF
        pha
        tya
        eor #$FF
        tay
        pla
        jmp givayf
@var:   inc evalfl
        jsr ptrget
        lda #0
        sta evalfl
        lda varnam
        cmp #'T'
        bne @notti
        lda varnam+1
        cmp #'I'
        bne :+
        jmp getti
:       cmp #'I'|$80
        bne @value
        jmp gettis
@notti: cmp #'S'
        bne @value
        lda varnam+1
        cmp #'T'
        bne @value
        jsr READST
        jmp sngflt
@value: lda valtyp
        bne @str
        bit intflg
        bmi @int
        lda varpnt
        ldy varpnt+1
        jmp movfm
@int:   ldy #0
        lda (varpnt),y
        pha
        iny
        lda (varpnt),y
        tay
        pla
        jmp givayf
@str:   lda varpnt
        sta dscptr
        lda varpnt+1
        sta dscptr+1
        rts

; A function token at TXTPTR.
        .segment "C24"  ; packed
isfun:  sec
        sbc #TK_SGN
        asl
        pha
        cmp #(TK_LEFT-TK_SGN)*2
        bcs @strfn
        jsr chrget
        jsr chkopn
        jsr frmevl
        jsr chkcls
        jmp @call
@strfn: jsr chrget
        jsr chkopn
        jsr frmevl
        jsr chkstr
        lda dscptr
        pha
        lda dscptr+1
        pha
        jsr combyt
        txa
        pha
        ldx #255
        jsr chrgot
        cmp #','
        bne :+
        jsr chrget
        jsr getbyt
:       stx endchr
        jsr chkcls
        pla
        sta charac
        pla
        sta dscptr+1
        pla
        sta dscptr
@call:  pla
        tay
        lda funtab,y
        sta jmper+1
        lda funtab+1,y
        sta jmper+2
        jmp jmper


; X = the expression after a comma as a byte 0-255.
        .segment "C18"  ; packed
combyt: jsr chkcom
; X = expression as a byte 0-255 (ILLEGAL QUANTITY otherwise).
getbyt: jsr frmnum
; X = FAC as a byte 0-255.
conint: jsr facadr
        beq :+
        jmp iqerr
:       tya
        tax
        rts

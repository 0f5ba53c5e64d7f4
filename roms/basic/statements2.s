; Statements that live in BASIC's fourth area of the KERNAL ROM.

; ON expr GOTO/GOSUB line, line, ...
on:     jsr getbyt
        stx tmp1
        jsr chrgot
        cmp #TK_GOTO
        beq :+
        cmp #TK_GOSUB
        beq :+
        jmp synerr
:       pha
@l:     lda tmp1
        beq @none
        dec tmp1
        bne @skip
        jsr chrget
        pla
        cmp #TK_GOSUB
        bne :+
        jmp gosub
:       jmp goto
@skip:  jsr chrget
        jsr linget
        cmp #','
        beq @l
@none:  pla
        jmp data

; RUN [line]
run:    php
        jsr clearc
        plp
        bne @line
        jsr stxtpt
        pla
        pla
        jmp resetstk
@line:  jsr goto
        pla
        pla
        jmp resetstk

; POKE address, value
poke:   jsr getnum
        txa
        ldy #0
        sta (linnum),y
        rts

; POS: the cursor column.
posf:   sec
        jsr PLOT
        tya
        jmp sngflt

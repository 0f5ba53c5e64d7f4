; Cold parts of BASIC (start-up, program linking, CONT and CLR) that live in its areas
; of the KERNAL ROM, leaving the $A000 ROM room for its tables at their fixed places.

        .segment "HI2"
; Rebuilds the link of every program line.
linkprg:
        lda txttab
        sta index
        lda txttab+1
        sta index+1
@l:     ldy #1
        lda (index),y
        beq @done
        ldy #4
:       lda (index),y
        beq @eol
        iny
        bne :-
@eol:   iny
        tya
        clc
        adc index
        tax
        lda index+1
        adc #0
        ldy #1
        sta (index),y
        pha
        txa
        dey
        sta (index),y
        stx index
        pla
        sta index+1
        jmp @l
@done:  rts

; Program end reached: nothing to continue.
endprg: lda #0
        sta oldtxt+1
        jmp ready

        .segment "HI5"
; CLR
clr:    jsr clearc
        pla
        pla
resetstk:
        ldx #$FA
        txs
        lda #0
        sta $01FB
        jmp newstt

; CONT
cont:   lda oldtxt+1
        bne :+
        ldx #ERR_CANTCONT
        jmp error
:       sta txtptr+1
        lda oldtxt
        sta txtptr
        lda oldlin
        sta curlin
        lda oldlin+1
        sta curlin+1
        rts

        .segment "HI4"
bytesfree:
        .byte " BASIC BYTES FREE", 13, 0

; RAM vectors of BASIC, installed at cold start.
initv:  ldx #11
:       lda vectab,x
        sta ierror,x
        dex
        bpl :-
        rts

        .segment "HI3P0"
; STOP key or STOP statement: "BREAK" (and the line), keeping what CONT needs.
breakc: jsr savecont
        jsr crdoifcol
        ldx #ERR_BREAK
        jsr prterr
        jmp errfin

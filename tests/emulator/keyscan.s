; Scans the keyboard matrix both ways, over and over: columns driven from port A with
; the rows read on port B into $0340-$0347, then rows driven from port B with the
; columns read on port A into $0348-$034F. $02 counts the passes.
        .segment "CODE"
loop:   lda #$FF
        sta $DC02
        lda #0
        sta $DC03
        ldx #0
col:    lda mask,x
        sta $DC00
        lda $DC01
        sta $0340,x
        inx
        cpx #8
        bne col
        lda #0
        sta $DC02
        lda #$FF
        sta $DC03
        ldx #0
row:    lda mask,x
        sta $DC01
        lda $DC00
        sta $0348,x
        inx
        cpx #8
        bne row
        inc $02
        jmp loop
mask:   .byte $FE, $FD, $FB, $F7, $EF, $DF, $BF, $7F

; CIA1 timer A interrupts, continuous, with the latch from $0340/$0341; $02/$03 count them.
IrqVector = $0314
        .segment "CODE"
        lda #<handler
        sta IrqVector
        lda #>handler
        sta IrqVector+1
        lda #0
        sta $02
        sta $03
        lda #$7F
        sta $DC0D
        lda $DC0D
        lda $0340
        sta $DC04
        lda $0341
        sta $DC05
        lda #$81
        sta $DC0D
        lda #$11
        sta $DC0E
        cli
idle:   jmp idle

handler:
        pha
        lda $DC0D
        inc $02
        bne done
        inc $03
done:   pla
        rti

; A busy screen for the frame benchmark: multicolour bitmap, eight sprites, a raster
; interrupt every 8 lines that changes a colour, and a main loop that keeps writing.
IrqVector = $0314
        .segment "CODE"
        sei
        lda #<irq
        sta IrqVector
        lda #>irq
        sta IrqVector+1
        lda #$7F
        sta $DC0D
        lda $DC0D
        lda #$3B            ; bitmap, display on
        sta $D011
        lda #$18            ; multicolour, 40 columns
        sta $D016
        lda #$18            ; screen $0400, bitmap $2000
        sta $D018
        ldx #7
sprites:
        txa
        clc
        adc #$20            ; sprite blocks at $0800
        sta $07F8,x
        txa
        asl
        tay
        txa
        asl
        asl
        asl
        asl
        asl
        adc #24
        sta $D000,y         ; X
        txa
        asl
        asl
        asl
        adc #70
        sta $D001,y         ; Y
        txa
        sta $D027,x
        dex
        bpl sprites
        lda #$FF
        sta $D015
        lda #$0F
        sta $D01C
        lda #$F0
        sta $D01D
        lda #0
        sta $D012
        lda #1
        sta $D01A
        cli
main:   ldx #0
fill:   inc $2000,x
        inx
        bne fill
        jmp main

irq:    pha
        lda $D012
        clc
        adc #8
        sta $D012
        inc $D021
        lda #1
        sta $D019
        pla
        rti

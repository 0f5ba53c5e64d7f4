; Counts NMIs: RESTORE presses in $02, CIA2 interrupts in $03. When $0340 is non-zero
; at start, CIA2 timer A runs continuously with the latch at $0341/$0342 and its
; interrupt enabled.
NmiVector = $0318
        .segment "CODE"
        lda #<handler
        sta NmiVector
        lda #>handler
        sta NmiVector+1
        lda #0
        sta $02
        sta $03
        lda $0340
        beq idle
        lda $0341
        sta $DD04
        lda $0342
        sta $DD05
        lda #$81
        sta $DD0D
        lda #$11
        sta $DD0E
idle:   jmp idle

handler:
        pha
        lda $DD0D
        bpl restore
        inc $03
        pla
        rti
restore:
        inc $02
        pla
        rti

; Raster interrupts on lines 100 and 200: each handler records the raster line it sees
; and switches the background colour, so the frame shows a split at both lines.
IrqVector = $0314
        .segment "CODE"
        sei
        lda #<handler
        sta IrqVector
        lda #>handler
        sta IrqVector+1
        lda #$7F
        sta $DC0D           ; no CIA1 interrupts
        lda $DC0D
        lda #$1B            ; display on, 25 rows, YSCROLL 3, raster bit 8 clear
        sta $D011
        lda #$08            ; 40 columns
        sta $D016
        lda #$18            ; screen $0400, characters at $2000 (empty RAM)
        sta $D018
        lda #100
        sta $D012
        lda #6
        sta $D021
        lda #0
        sta $02             ; raster line seen by the line-100 handler
        sta $03             ; raster line seen by the line-200 handler
        sta $04             ; interrupts taken
        lda #1
        sta $D01A           ; raster interrupt on
        cli
idle:   jmp idle

handler:
        pha
        lda $D012
        cmp #150
        bcs lower
        sta $02
        lda #2
        sta $D021
        lda #200
        sta $D012
        jmp ack
lower:  sta $03
        lda #6
        sta $D021
        lda #100
        sta $D012
ack:    inc $04
        lda #1
        sta $D019
        pla
        rti

; Banking by the port bits: for every value 0-7 of $01 (bits 0-2 as outputs) reads
; $A000, $D000 and $E000 into $0340 + 3 * value. Then checks that writes under ROM land
; in RAM ($0360/$0361) and reads back the port ($0362 = $01, $0363 = $00).
        .segment "CODE"
        lda #$5A
        sta $D000           ; I/O is in at reset: sprite 0 X
        lda #$07
        sta $00
        ldx #0
        ldy #0
loop:   stx $01
        lda $A000
        sta $0340,y
        lda $D000
        sta $0341,y
        lda $E000
        sta $0342,y
        iny
        iny
        iny
        inx
        cpx #8
        bne loop
        lda #$07
        sta $01
        lda #$77
        sta $A001
        sta $E001
        lda #$05            ; BASIC and KERNAL out, I/O in
        sta $01
        lda $A001
        sta $0360
        lda $E001
        sta $0361
        lda #$07
        sta $01
        lda $01
        sta $0362
        lda $00
        sta $0363
done:   jmp done

; Drives the serial routines from a table of (command, value) pairs at $0800, as the KERNAL's
; LOAD, SAVE, OPEN and CLOSE would, while a CIA timer interrupt counts at $04:
;   1 LISTEN value, 2 TALK value, 3 SECOND value, 4 TKSA value, 5 CIOUT value, 6 UNLISTEN,
;   7 UNTALK, 8 ACPTR until the last byte into memory from $2000 (pointer at $10/$11),
;   0 end: $02 becomes $FF. ST after each command is logged at $0900 + table offset.
table   = $0800
stlog   = $0900
ST      = $90
done    = $02
irqs    = $04
index   = $05
buf     = $10

        .segment "CODE"
start:  lda #<irq
        sta $0314
        lda #>irq
        sta $0315
        lda #$00
        sta $DC04
        lda #$10
        sta $DC05               ; timer A: every 4096 cycles
        lda #$81
        sta $DC0D
        lda #$11
        sta $DC0E
        lda #0
        sta irqs
        sta ST
        sta buf
        lda #$20
        sta buf+1
        cli
        ldx #0
next:   stx index
        lda table,x
        beq finish
        ldy table+1,x
        cmp #1
        bne :+
        tya
        jsr $ED0C
        jmp logged
:       cmp #2
        bne :+
        tya
        jsr $ED09
        jmp logged
:       cmp #3
        bne :+
        tya
        jsr $EDB9
        jmp logged
:       cmp #4
        bne :+
        tya
        jsr $EDC7
        jmp logged
:       cmp #5
        bne :+
        tya
        jsr $EDDD
        jmp logged
:       cmp #6
        bne :+
        jsr $EDFE
        jmp logged
:       cmp #7
        bne :+
        jsr $EDEF
        jmp logged
:       jsr read
logged: ldx index
        lda ST
        sta stlog,x
        inx
        inx
        jmp next
finish: lda #$FF
        sta done
idle:   jmp idle

read:   lda #0
        sta ST
more:   jsr $EE13
        ldy #0
        sta (buf),y
        inc buf
        bne :+
        inc buf+1
:       lda ST
        and #$42
        beq more
        rts

irq:    pha
        inc irqs
        lda $DC0D
        pla
        rti

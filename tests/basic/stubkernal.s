; A minimal KERNAL for testing the BASIC ROM on its own: CHRIN reads lines from a
; script at $C800, CHROUT appends to a transcript at $C000, everything else is the
; least that BASIC needs. When the script is used up, $CFFF becomes 1 and it idles.
outp    = $FB
inp     = $FD
done    = $CFFF
column  = $CFFE
ysave   = $CFFD

        .segment "CODE"
reset:  sei
        cld
        ldx #$FF
        txs
        lda #$37
        sta $01
        lda #$2F
        sta $00
        lda #$00
        sta outp
        sta inp
        sta done
        sta column
        sta $0281
        sta $0283
        lda #$C0
        sta outp+1
        lda #$C8
        sta inp+1
        lda #$08
        sta $0282
        lda #$A0
        sta $0284
        jmp ($A000)

chrout: pha
        sty ysave
        ldy #0
        sta (outp),y
        inc outp
        bne :+
        inc outp+1
:       tya
        sta (outp),y
        pla
        pha
        cmp #13
        bne :+
        sty column
        beq :++
:       inc column
:       pla
        ldy ysave
        clc
        rts


chrin:  sty ysave
        ldy #0
        lda (inp),y
        bne :+
        lda #1
        sta done
idle:   jmp idle
:       inc inp
        bne :+
        inc inp+1
:       ldy ysave
        jsr chrout              ; the editor echoes what is typed
        clc
        rts

plot:   bcc :+
        ldy column
        ldx #0
:       clc
        rts

memtop: bcc :+
        ldx $0283
        ldy $0284
:       rts
membot: bcc :+
        ldx $0281
        ldy $0282
:       rts
setmsg: sta $9D
        rts
readst: lda $90
        rts
rdtim:  lda $A2
        ldx $A1
        ldy $A0
        rts
settim: sta $A2
        stx $A1
        sty $A0
        rts
stop:   lda #$FF                ; never pressed
        rts
getin:  lda #0
        clc
        rts
ok:     clc
        rts
fail:   lda #5                  ; no devices: DEVICE NOT PRESENT
        sec
        rts
irq:
nmi:    rti

        .segment "JUMPS"
        .repeat 3
        jmp ok                  ; $FF81 CINT, IOINIT, RAMTAS
        .endrep
        .repeat 2
        jmp ok                  ; RESTOR, VECTOR
        .endrep
        jmp setmsg              ; $FF90
        jmp ok
        jmp ok
        jmp memtop              ; $FF99
        jmp membot              ; $FF9C
        .repeat 8
        jmp ok                  ; $FF9F-$FFB4
        .endrep
        jmp readst              ; $FFB7
        jmp ok                  ; SETLFS
        jmp ok                  ; SETNAM
        jmp fail                ; OPEN
        jmp ok                  ; CLOSE
        jmp fail                ; CHKIN
        jmp fail                ; CHKOUT
        jmp ok                  ; CLRCHN
        jmp chrin               ; $FFCF
        jmp chrout              ; $FFD2
        jmp fail                ; LOAD
        jmp fail                ; SAVE
        jmp settim
        jmp rdtim
        jmp stop                ; $FFE1
        jmp getin
        jmp ok                  ; CLALL
        jmp ok                  ; UDTIM
        jmp ok                  ; SCREEN
        jmp plot                ; $FFF0
        jmp ok                  ; IOBASE
        .segment "BASIC1"
        .incbin "basic.bin-hi", $E150-$E000, $E500-$E150
        .segment "BASIC5"
        .incbin "basic.bin-hi", $EC90-$E000, $ED09-$EC90
        .segment "BASIC2"
        .incbin "basic.bin-hi", $F5A0-$E000, $FCE2-$F5A0
        .segment "BASIC3"
        .incbin "basic.bin-hi", $FD00-$E000, $FE47-$FD00
        .segment "BASIC3Q"
        .incbin "basic.bin-hi", $FE76-$E000, $FEBC-$FE76
        .segment "BASIC4"
        .incbin "basic.bin-hi", $FEC8-$E000, $FF48-$FEC8

        .segment "VECTORS"
        .word nmi, reset, irq

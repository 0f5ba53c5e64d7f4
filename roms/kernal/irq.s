; Interrupts: the IRQ entry and its standard work at $EA31 (clock, cursor, keyboard),
; the register restore at $EA81, NMI with RUN/STOP+RESTORE, the NMI exit at $FEBC, BRK.
.include "kernal.inc"
.export IrqEntry, StandardIrq, IrqExit, NmiEntry, NmiHandler, NmiExit, BrkHandler
.export UpdateClock, StopTest, ReadClock, SetClock, WarmStart
.import ScanKeyboard, Restor, IoInit, Cint, ClearChannels

.segment "IRQENTRY"
; $FF48: the hardware IRQ/BRK vector lands here.
IrqEntry:
        pha
        txa
        pha
        tya
        pha
        tsx
        lda $0104,x             ; the pushed status
        and #$10
        beq @irq
        jmp (BrkVec)
@irq:   jmp (IrqVec)
.assert IrqEntry = $FF48, lderror, "IRQ entry must stay at $FF48"

NmiEntry:
        sei
        jmp (NmiVec)

.segment "STDIRQ"
; $EA31: what the 60 Hz timer interrupt does, then the exit at $EA81.
StandardIrq:
        jsr UpdateClock
        jsr Blink
        jsr ScanKeyboard
        jmp IrqAck
.assert StandardIrq = $EA31, lderror, "standard IRQ must stay at $EA31"

.segment "IRQEXIT"
; $EA7E: CIA 1's interrupt acknowledged (its flags read), then on to $EA81.
IrqAck: lda Cia1+CiaIcr
; $EA81: restore the registers the entry pushed and return.
IrqExit:
        pla
        tay
        pla
        tax
        pla
        rti
.assert IrqAck = $EA7E && IrqExit = $EA81, lderror, "the IRQ exits must stay at $EA7E and $EA81"
; $EA87: SCNKEY, the keyboard scanned once (keys into the buffer).
ScanEntry:
        jmp ScanKeyboard
.assert ScanEntry = $EA87, lderror, "the keyboard scan must stay at $EA87"

.segment "CODE4"
; The cursor blinks every 20 jiffies while BlinkOff is zero.
Blink:  lda BlinkOff
        bne @x
        dec BlinkCount
        bne @x
        lda #20
        sta BlinkCount
        ldy Column
        lda BlinkPhase
        eor #1
        sta BlinkPhase
        beq @hide
        lda (LinePtr),y
        sta BlinkChar
        eor #$80
        sta (LinePtr),y
        lda (ColourPtr),y
        sta BlinkColour
        lda TextColour
        sta (ColourPtr),y
        rts
@hide:  lda BlinkChar
        sta (LinePtr),y
        lda BlinkColour
        sta (ColourPtr),y
@x:     rts

; UDTIM: one jiffy more (the clock wraps after 24 hours) and the RUN/STOP key's row.
UpdateClock:
        inc Jiffies+2
        bne @wrap
        inc Jiffies+1
        bne @wrap
        inc Jiffies
@wrap:  lda Jiffies
        cmp #$4F
        bne @stop
        lda Jiffies+1
        cmp #$1A
        bne @stop
        lda Jiffies+2
        cmp #$01
        bne @stop
        lda #0
        sta Jiffies
        sta Jiffies+1
        sta Jiffies+2
@stop:  lda #$7F
        sta Cia1+CiaPra
@settle:
        lda Cia1+CiaPrb
        cmp Cia1+CiaPrb
        bne @settle
        sta StopKey
        rts

; STOP: Z set (and the channels reset, the key buffer emptied) while RUN/STOP is down.
StopTest:
        lda StopKey
        cmp #$7F
        bne @x
        php
        jsr ClearChannels
        lda #0
        sta KeyCount
        plp
@x:     rts

; RDTIM / SETTIM: A = low, X = middle, Y = high byte; the caller's interrupt flag stays.
ReadClock:
        php
        sei
        lda Jiffies+2
        ldx Jiffies+1
        ldy Jiffies
        plp
        rts

SetClock:
        php
        sei
        sta Jiffies+2
        stx Jiffies+1
        sty Jiffies
        plp
        rts

.segment "NMIWARM"
; $FE47 (the default of $0318): RESTORE with RUN/STOP down restarts BASIC warm; anything
; else just returns.
NmiHandler:
        pha
        txa
        pha
        tya
        pha
        lda #$7F
        sta Cia2+CiaIcr
        ldy Cia2+CiaIcr
        bmi @exit               ; CIA2 asked, not the RESTORE key
        lda #$7F
        sta Cia1+CiaPra
        lda Cia1+CiaPrb
        bmi @exit               ; RUN/STOP is up
        jmp WarmStart
@exit:  jmp NmiExit
        .res $FE66 - $FE47 - (* - NmiHandler), $FF
; $FE66 (the default of $0316): the warm start, also BRK's.
BrkHandler:
WarmStart:
        ldx #$FF
        txs
        jsr Restor
        jsr IoInit
        jsr Cint
        cli
        jmp (BasicWarm)
.assert NmiHandler = $FE47 && WarmStart = $FE66, lderror, "the NMI handler and the warm start must stay at $FE47 and $FE66"

.segment "NMIEXIT"
; $FEBC: restore the registers and return from the NMI.
NmiExit:
        pla
        tay
        pla
        tax
        pla
        rti
.assert NmiExit = $FEBC, lderror, "NMI exit must stay at $FEBC"

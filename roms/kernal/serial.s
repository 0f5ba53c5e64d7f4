; The serial bus over CIA2 port A: ATN out (bit 3), CLK out (bit 4), DATA out (bit 5)
; drive the lines through inverters, so a 1 pulls a line low; CLK in (bit 6) and DATA in
; (bit 7) read the lines, 1 meaning released. The entry points sit at the addresses
; programs and the drive emulation know.
.include "kernal.inc"
.export Talk, Listen, Second, Tksa, Ciout, Untlk, Unlsn, Acptr

AtnOut  = $08
ClkOut  = $10
DataOut = $20

.segment "SERIAL"
; $ED09 TALK (A = device), $ED0C LISTEN (A = device)
Talk:   ora #$40
        .byte $2C               ; BIT abs: skips the next instruction
Listen: ora #$20
        jmp Command

.res $EDB9 - $ED09 - (* - Talk)
; $EDB9 SECOND: secondary address after LISTEN; ATN is released afterwards
Second: jsr SendByte
        jmp ReleaseAtn

.res $EDC7 - $ED09 - (* - Talk)
; $EDC7 TKSA: secondary address after TALK; then the device becomes the talker
Tksa:   jsr SendByte
        jmp TurnAround

.res $EDDD - $ED09 - (* - Talk)
; $EDDD CIOUT: one byte to the listener. It is held back one byte so that UNLSN can
; send the last one with EOI.
Ciout:  bit SerialFull
        bmi @send
        sec
        ror SerialFull
        bne @keep
@send:  jsr SendHeld
@keep:  sta SerialByte
        clc
        rts

.res $EDEF - $ED09 - (* - Talk)
; $EDEF UNTLK
Untlk:  jsr AtnClk
        lda #$5F
        jmp Uncommand

.res $EDFE - $ED09 - (* - Talk)
; $EDFE UNLSN: the held byte goes out with EOI first
Unlsn:  jsr FlushHeld
        jsr AtnClk
        lda #$3F
        jmp Uncommand
.assert * <= $EE13, lderror, "UNLSN overlaps ACPTR"

.assert Talk = $ED09, lderror, "TALK must stay at $ED09"
.assert Listen = $ED0C, lderror, "LISTEN must stay at $ED0C"
.assert Second = $EDB9, lderror, "SECOND must stay at $EDB9"
.assert Tksa = $EDC7, lderror, "TKSA must stay at $EDC7"
.assert Ciout = $EDDD, lderror, "CIOUT must stay at $EDDD"
.assert Untlk = $EDEF, lderror, "UNTLK must stay at $EDEF"
.assert Unlsn = $EDFE, lderror, "UNLSN must stay at $EDFE"

.segment "ACPTR"
; $EE13 ACPTR: one byte from the talker in A. ST bit 6 marks the last byte (EOI),
; bit 1 a talker that never started.
Acptr:  sei
        txa
        pha
        lda #0
        sta EoiFlag
@ready: jsr ReadBus             ; the talker releases CLK when it has a byte
        bpl @ready
        jsr DataRelease         ; we are ready too
@again: ldx #12                 ; about 200 microseconds for the first bit
@start: jsr ReadBus
        bpl @bits
        dex
        bne @start
        lda EoiFlag             ; no start: EOI the first time, a timeout the second
        bne @timeout
        lda #$40
        jsr SetStatus
        inc EoiFlag
        jsr DataAssert          ; acknowledge the EOI for 60 microseconds or more
        ldx #16
@hold:  dex
        bne @hold
        jsr DataRelease
        jmp @again
@timeout:
        lda #$02
        jsr SetStatus
        lda #$0D
        bne @done
@bits:  ldx #8
@bit:   jsr ReadBus             ; data is valid while CLK is released
        bpl @bit
        ror SerialTemp
@low:   jsr ReadBus
        bmi @low
        dex
        bne @bit
        jsr DataAssert          ; byte taken
        lda SerialTemp
@done:  sta SerialTemp
        pla
        tax
        lda SerialTemp
        cli
        clc
        rts
.assert Acptr = $EE13, lderror, "ACPTR must stay at $EE13"

.segment "CODE"
; A = LISTEN or TALK command byte, sent under ATN.
Command:
        pha
        jsr FlushHeld
        pla
        sta BitCount
        sei
        jsr DataRelease
        jsr AtnClk
        jsr Wait1ms             ; devices answer ATN by pulling DATA
        lda BitCount
        jmp SendByte

AtnClk: sei
        lda Cia2+CiaPra
        ora #AtnOut|ClkOut
        sta Cia2+CiaPra
        rts

; UNTLK / UNLSN: the command byte under ATN, then every line released.
Uncommand:
        jsr Wait1ms
        jsr SendByte
        lda Cia2+CiaPra
        and #<~AtnOut
        sta Cia2+CiaPra
        jsr Wait1ms
        jsr ReleaseAll
        cli
        clc
        rts

ReleaseAtn:
        lda Cia2+CiaPra
        and #<~AtnOut
        sta Cia2+CiaPra
        cli
        clc
        rts

; After TKSA: we pull DATA, let go of ATN and CLK and wait for the device to take CLK.
TurnAround:
        bit Status
        bmi ReleaseAll
        sei
        jsr DataAssert
        lda Cia2+CiaPra
        and #<~(AtnOut|ClkOut)
        sta Cia2+CiaPra
        ldx #0
@wait:  jsr ReadBus
        bpl @done
        dex
        bne @wait
        lda #$02
        jsr SetStatus
@done:  cli
        clc
        rts

ReleaseAll:
        lda Cia2+CiaPra
        and #<~(AtnOut|ClkOut|DataOut)
        sta Cia2+CiaPra
        cli
        rts

; A held CIOUT byte goes out with EOI (UNLSN, or a new command).
FlushHeld:
        bit SerialFull
        bpl @x
        sec
        ror EoiFlag
        jsr SendHeld
        lsr EoiFlag
        lsr SerialFull
@x:     rts

; Sends the held byte; keeps A.
SendHeld:
        pha
        lda SerialByte
        jsr SendByte
        pla
        rts

; Sends A as talker; EoiFlag bit 7 marks the last byte. No listener gives ST bit 7,
; no acknowledge after the byte ST bits 0 and 1. Keeps X and Y.
SendByte:
        sta SerialTemp
        txa
        pha
        sei
        jsr DataRelease
        jsr ReadBus
        bcc @present            ; a listener holds DATA low
        lda #$80
        jsr SetStatus
        jsr ReleaseAll
        jmp @exit
@present:
        jsr ClkRelease          ; ready to send
        bit EoiFlag
        bpl @ready
@eoiUp: jsr ReadBus             ; EOI: we wait until the listener signals ready ...
        bcc @eoiUp
@eoiAck:
        jsr ReadBus             ; ... and acknowledges the pause by pulling DATA
        bcs @eoiAck
@ready: jsr ReadBus             ; the listener releases DATA when ready for data
        bcc @ready
        jsr ClkAssert
        ldx #8
@bit:   lsr SerialTemp
        lda Cia2+CiaPra
        and #<~DataOut
        bcs @one
        ora #DataOut            ; a 0 bit pulls DATA low
@one:   sta Cia2+CiaPra
        nop
        nop
        nop
        and #<~ClkOut           ; CLK released: the bit is valid
        sta Cia2+CiaPra
        nop
        nop
        nop
        nop
        nop
        ora #ClkOut
        and #<~DataOut
        sta Cia2+CiaPra
        dex
        bne @bit
        ldx #0                  ; the listener acknowledges within a millisecond
@ack:   jsr ReadBus
        bcc @exit
        dex
        bne @ack
        lda #$03
        jsr SetStatus
@exit:  pla
        tax
        cli
        rts

; Reads the lines settled: carry = DATA in, N = CLK in (set: line released).
ReadBus:
        lda Cia2+CiaPra
        cmp Cia2+CiaPra
        bne ReadBus
        asl a
        rts

ClkAssert:
        lda Cia2+CiaPra
        ora #ClkOut
        sta Cia2+CiaPra
        rts
ClkRelease:
        lda Cia2+CiaPra
        and #<~ClkOut
        sta Cia2+CiaPra
        rts
DataAssert:
        lda Cia2+CiaPra
        ora #DataOut
        sta Cia2+CiaPra
        rts
DataRelease:
        lda Cia2+CiaPra
        and #<~DataOut
        sta Cia2+CiaPra
        rts

; Keeps A and X (UNLSN and UNTLK wait with their command byte in A).
Wait1ms:
        pha
        txa
        pha
        ldx #200
@loop:  dex
        bne @loop
        pla
        tax
        pla
        rts

SetStatus:
        ora Status
        sta Status
        rts

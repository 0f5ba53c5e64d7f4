; The drive test ROM: small routines that the tests start by setting the processor's PC to
; one of the entry points below. Reset sets up VIA 1 for the bus and idles.
VIA1PB  = $1800
VIA1DDRB = $1802
VIA2PB  = $1C00
VIA2PA  = $1C01
VIA2DDRB = $1C02
VIA2DDRA = $1C03
VIA2T1L = $1C04
VIA2T1H = $1C05
VIA2ACR = $1C0B
VIA2PCR = $1C0C
VIA2IER = $1C0E
BUFFER  = $0300
count   = $02
byte    = $03
ticks   = $00

        .segment "CODE"
        jmp readbytes           ; $C000
        jmp echo                ; $C003
        jmp atnack              ; $C006
        jmp listen              ; $C009
        jmp timer               ; $C00C
        jmp writeblock          ; $C00F
        jmp spin                ; $C012

reset:  ldx #$FF
        txs
        lda #$1A                ; DATA OUT, CLOCK OUT, ATN ACK are outputs
        sta VIA1DDRB
        lda #0
        sta VIA1PB
        sta VIA2PB              ; motor and LED off (with the port's pins inputs both are on)
        lda #$6F
        sta VIA2DDRB
idle:   jmp idle

; Motor on, read mode with byte ready on SO; waits for a SYNC and reads the 256 bytes after it.
readbytes:
        lda #$6F
        sta VIA2DDRB
        lda #$00
        sta VIA2DDRA
        lda #$EE                ; CA2 high (SO on), CB2 high (read)
        sta VIA2PCR
        lda VIA2PB
        ora #$04
        sta VIA2PB
        ldy #0
@sync:  bit VIA2PB
        bmi @sync
@end:   bit VIA2PB
        bpl @end
        clv
@byte:  bvc @byte
        clv
        lda VIA2PA
        sta BUFFER,y
        iny
        bne @byte
@done:  jmp @done

; Reads a sector header after a SYNC (10 bytes) and 8 bytes of the gap after it into
; BUFFER, then writes a SYNC and the 325 GCR bytes at $0400 as the sector's new data block,
; one gap byte, and goes back to reading; count = 1 when done.
writeblock:
        lda #0
        sta count
        lda #$6F
        sta VIA2DDRB
        lda #$EE
        sta VIA2PCR
        lda VIA2PB
        ora #$04
        sta VIA2PB
@again: lda #$00
        sta VIA2DDRA
@sync:  bit VIA2PB
        bmi @sync
@end:   bit VIA2PB
        bpl @end
        clv
        ldy #0
@head:  bvc @head
        clv
        lda VIA2PA
        sta BUFFER,y
        iny
        cpy #18
        bne @head
        lda BUFFER
        cmp #$52                ; $08, the header mark, begins so in GCR
        bne @again
        lda #$FF
        sta VIA2PA
        sta VIA2DDRA
        lda #$CE                ; CB2 low: write
        sta VIA2PCR
        ldx #5
@s:     bvc @s
        clv
        dex
        bne @s
        ldy #0
@d1:    lda $0400,y
        sta VIA2PA
@w1:    bvc @w1
        clv
        iny
        bne @d1
@d2:    lda $0500,y
        sta VIA2PA
@w2:    bvc @w2
        clv
        iny
        cpy #69
        bne @d2
        lda #$55
        sta VIA2PA
@w3:    bvc @w3
        clv
@w4:    bvc @w4
        clv
        lda #$EE
        sta VIA2PCR
        lda #$00
        sta VIA2DDRA
        inc count
@done:  jmp @done

; DATA follows CLOCK: DATA OUT := CLOCK IN, 15 cycles a round.
echo:   lda VIA1PB
        and #$04
        lsr a
        sta VIA1PB
        jmp echo

; Waits for ATN, then acknowledges it (ATN ACK), which ends the hardware's hold on DATA.
atnack: lda VIA1PB
        bpl atnack
        lda #$10
        sta VIA1PB
@done:  jmp @done

; Listens under ATN: every byte received goes to BUFFER, their number to count. The bus
; protocol from the listener's side: hold DATA, release it when the talker releases CLOCK,
; take a bit each time CLOCK is released (LSB first, a low DATA is 0), acknowledge the byte
; by pulling DATA.
listen: lda #0
        sta count
@atn:   lda VIA1PB
        bpl @atn
        lda #$12                ; ATN ACK and DATA OUT
        sta VIA1PB
@next:  lda VIA1PB
        bpl @over               ; ATN released
        and #$04
        bne @next               ; the talker still holds CLOCK
        lda #$10
        sta VIA1PB              ; ready for data
@start: lda VIA1PB
        and #$04
        beq @start
        ldx #8
@bit:   lda VIA1PB
        and #$04
        bne @bit                ; data valid when CLOCK is released
        lda VIA1PB
        lsr a
        ror byte
@hold:  lda VIA1PB
        and #$04
        beq @hold
        dex
        bne @bit
        lda #$12
        sta VIA1PB              ; byte taken
        lda byte
        eor #$FF
        ldy count
        sta BUFFER,y
        inc count
        jmp @next
@over:  lda #0
        sta VIA1PB
        jmp @atn

; VIA 2's timer 1 free-running with its interrupt: the interrupt routine counts in ticks.
timer:  lda #0
        sta ticks
        sta ticks+1
        lda #$40
        sta VIA2ACR
        lda #<998
        sta VIA2T1L
        lda #>998
        sta VIA2T1H
        lda #$C0
        sta VIA2IER
        cli
@wait:  jmp @wait

; The drive busy as when it reads: timer 1's interrupt every 1000 cycles and bytes read
; from the disk round and round, for the benchmark.
spin:   lda #$40
        sta VIA2ACR
        lda #<998
        sta VIA2T1L
        lda #>998
        sta VIA2T1H
        lda #$C0
        sta VIA2IER
        cli
        lda #$6F
        sta VIA2DDRB
        lda #$00
        sta VIA2DDRA
        lda #$EE
        sta VIA2PCR
        lda VIA2PB
        ora #$04
        sta VIA2PB
        ldy #0
@byte:  bvc @byte
        clv
        lda VIA2PA
        sta BUFFER,y
        iny
        jmp @byte

irq:    pha
        lda VIA2T1L             ; takes the flag
        inc ticks
        bne @out
        inc ticks+1
@out:   pla
        rti

        .segment "VECTORS"
        .word idle, reset, irq

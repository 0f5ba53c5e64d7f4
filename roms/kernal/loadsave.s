; LOAD, VERIFY and SAVE over the serial bus, with their messages.
.include "kernal.inc"
.export LoadFile, SaveFile
.import Talk, Tksa, Acptr, Untlk, Listen, Second, Ciout, Unlsn
.import OpenNamed, CloseNamed, IoError, ScreenOut

.segment "CODE"
; LOAD (A = 0) or VERIFY (A = 1): SecAddr 0 loads to LoadAddr ($C3/$C4), any other
; to the file's own address. Returns X/Y = end address, or carry set and an error.
LoadFile:
        sta VerifyFlag
        lda #0
        sta Status
        lda Device
        cmp #4
        bcs @bus
        lda #ErrBadDevice
        jmp IoError
@bus:   lda NameLen
        bne @named
        lda #ErrNoName
        jmp IoError
@named: ldx #MsgSearching
        jsr PrintWithName
        lda #0
        jsr OpenNamed
        bcc @talk
        lda #ErrNotPresent
        jmp IoError
@talk:  lda Device
        jsr Talk
        lda #$60
        jsr Tksa
        jsr Acptr
        sta EndLo
        lda Status
        and #$82
        bne @notFound
        jsr Acptr
        sta EndHi
        lda Status
        and #$82
        bne @notFound           ; a file has at least its two address bytes
        lda SecAddr
        bne @own
        lda LoadAddr
        sta EndLo
        lda LoadAddr+1
        sta EndHi
@own:   ldx #MsgLoading
        lda VerifyFlag
        beq @say
        ldx #MsgVerifying
@say:   jsr PrintMessage
        bit Status
        bvs @end                ; nothing after the address
@loop:  jsr $FFE1               ; STOP
        beq @break
        jsr Acptr
        tax
        lda Status
        and #$02
        bne @end                ; the talker went quiet
        ldy #0
        lda VerifyFlag
        beq @store
        txa
        cmp (EndLo),y
        beq @next
        lda #$10
        ora Status
        sta Status
        bne @next
@store: txa
        sta (EndLo),y
@next:  inc EndLo
        bne @eoi
        inc EndHi
@eoi:   bit Status
        bvc @loop
@end:   jsr Finish
        ldx EndLo
        ldy EndHi
        clc
        rts
@notFound:
        jsr Finish
        lda #ErrNotFound
        jmp IoError
@break: jsr Finish
        lda #0
        sec
        rts

; The talker stops, channel 0 closes.
Finish: jsr Untlk
        lda #0
        jmp CloseNamed

; SAVE from IoStart ($C1/$C2) up to, not including, EndLo/EndHi.
SaveFile:
        lda #0
        sta Status
        lda Device
        cmp #4
        bcs @bus
        lda #ErrBadDevice
        jmp IoError
@bus:   lda NameLen
        bne @named
        lda #ErrNoName
        jmp IoError
@named: lda #1
        jsr OpenNamed
        bcc @send
        lda #ErrNotPresent
        jmp IoError
@send:  ldx #MsgSaving
        jsr PrintWithName
        lda Device
        jsr Listen
        lda #$61
        jsr Second
        lda IoStart
        sta StartLo
        jsr Ciout
        lda IoStart+1
        sta StartHi
        jsr Ciout
@loop:  lda StartLo
        cmp EndLo
        bne @byte
        lda StartHi
        cmp EndHi
        beq @done
@byte:  jsr $FFE1               ; STOP
        beq @break
        ldy #0
        lda (StartLo),y
        jsr Ciout
        inc StartLo
        bne @loop
        inc StartHi
        bne @loop
@done:  jsr Unlsn
        lda #1
        jsr CloseNamed
        clc
        rts
@break: jsr Unlsn
        lda #1
        jsr CloseNamed
        lda #0
        sec
        rts

; X = message: printed (with the file name after it) when control messages are on.
PrintWithName:
        jsr PrintMessage
        bit MessageFlag
        bpl @x
        ldy #0
@name:  cpy NameLen
        beq @x
        lda (NamePtr),y
        jsr ScreenOut
        iny
        bne @name
@x:     rts

PrintMessage:
        bit MessageFlag
        bpl @x
@text:  lda Messages,x
        beq @x
        jsr ScreenOut
        inx
        bne @text
@x:     rts

Messages:
MsgSearching = * - Messages
        .byte $0D, "SEARCHING FOR ", 0
MsgLoading = * - Messages
        .byte $0D, "LOADING", 0
MsgVerifying = * - Messages
        .byte $0D, "VERIFYING", 0
MsgSaving = * - Messages
        .byte $0D, "SAVING ", 0

; Logical files and channels: OPEN, CLOSE, CHKIN, CHKOUT, CLRCHN, CHRIN, CHROUT, GETIN,
; CLALL over the keyboard (0), the screen (3) and serial bus devices (4-31).
.include "kernal.inc"
.export FileOpen, FileClose, FileChkin, FileChkout, ClearChannels, FileChrin, FileChrout
.export FileGetin, CloseAll, IoError, OpenNamed, CloseNamed
.import ReadLine, ReadScreen, ScreenOut, GetKey
.import Talk, Listen, Second, Tksa, Ciout, Untlk, Unlsn, Acptr

.segment "CODE"
; OPEN with LogFile/Device/SecAddr (SETLFS) and the name (SETNAM).
FileOpen:
        ldx LogFile
        bne @number
        lda #ErrNotInput
        jmp IoError
@number:
        jsr FindFile
        bne @new
        lda #ErrFileOpen
        jmp IoError
@new:   ldx OpenFiles
        cpx #10
        bcc @room
        lda #ErrTooManyFiles
        jmp IoError
@room:  inc OpenFiles
        lda LogFile
        sta FileTable,x
        lda SecAddr
        ora #$60
        sta SecTable,x
        lda Device
        sta DeviceTable,x
        cmp #4
        bcc @done
        lda #0
        sta Status
        lda NameLen
        beq @done               ; no name: nothing to tell the device
        lda SecAddr
        and #$0F
        jsr OpenNamed
        bcc @done
        ; nobody answered: the file is not kept open
        lda LogFile
        jsr FindFile
        jsr DropFile
        lda #ErrNotPresent
        jmp IoError
@done:  clc
        rts

; A = channel: LISTEN, the OPEN command with the file name, UNLSN. Carry set when the
; device is not present.
OpenNamed:
        sta Channel
        lda Device
        jsr Listen
        lda Channel
        ora #$F0
        jsr Second
        bit Status
        bmi @absent
        lda #0
        sta NameIndex
@name:  ldy NameIndex
        cpy NameLen
        beq @end
        lda (NamePtr),y
        jsr Ciout
        inc NameIndex
        bne @name
@end:   jsr Unlsn
        bit Status
        bmi @absent
        clc
        rts
@absent:
        sec
        rts

; A = channel: LISTEN, the CLOSE command, UNLSN.
CloseNamed:
        sta Channel
        lda Device
        jsr Listen
        lda Channel
        ora #$E0
        jsr Second
        jmp Unlsn

; A = logical file: Z set and X = its slot when open.
FindFile:
        ldx OpenFiles
@next:  dex
        bmi @none
        cmp FileTable,x
        bne @next
        rts
@none:  ldx #$FF                ; clears Z
        rts

; X = slot: LogFile/Device/SecAddr from it.
UseFile:
        lda FileTable,x
        sta LogFile
        lda DeviceTable,x
        sta Device
        lda SecTable,x
        sta SecAddr
        rts

; X = slot: the last open file moves into it.
DropFile:
        dec OpenFiles
        ldy OpenFiles
        lda FileTable,y
        sta FileTable,x
        lda DeviceTable,y
        sta DeviceTable,x
        lda SecTable,y
        sta SecTable,x
        rts

; CLOSE, A = logical file. Closing a file that is not open is no error.
FileClose:
        jsr FindFile
        bne @done
        txa
        pha
        jsr UseFile
        lda Device
        cmp #4
        bcc @drop
        lda SecAddr
        and #$0F
        jsr CloseNamed
@drop:  pla
        tax
        jsr DropFile
@done:  clc
        rts

; CHKIN, X = logical file: input comes from it.
FileChkin:
        txa
        jsr FindFile
        beq @open
        lda #ErrNotOpen
        jmp IoError
@open:  jsr UseFile
        lda Device
        cmp #4
        bcc @set
        lda #0
        sta Status
        lda Device
        jsr Talk
        lda SecAddr
        jsr Tksa
        bit Status
        bpl @ok
        lda #ErrNotPresent
        jmp IoError
@ok:    lda Device
@set:   sta InputDev
        clc
        rts

; CHKOUT, X = logical file: output goes to it.
FileChkout:
        txa
        jsr FindFile
        beq @open
        lda #ErrNotOpen
        jmp IoError
@open:  jsr UseFile
        lda Device
        bne @notKeyboard
        lda #ErrNotOutput
        jmp IoError
@notKeyboard:
        cmp #4
        bcc @set
        lda #0
        sta Status
        lda Device
        jsr Listen
        lda SecAddr
        jsr Second
        bit Status
        bpl @ok
        lda #ErrNotPresent
        jmp IoError
@ok:    lda Device
@set:   sta OutputDev
        clc
        rts

; CLRCHN: serial devices are let go; input from the keyboard, output to the screen.
ClearChannels:
        lda OutputDev
        cmp #4
        bcc @input
        jsr Unlsn
@input: lda InputDev
        cmp #4
        bcc @reset
        jsr Untlk
@reset: lda #3
        sta OutputDev
        lda #0
        sta InputDev
        rts

; CLALL: forgets every open file.
CloseAll:
        lda #0
        sta OpenFiles
        jmp ClearChannels

FileChrin:
        lda InputDev
        bne @notKeyboard
        jmp ReadLine
@notKeyboard:
        cmp #3
        bne @notScreen
        jmp ReadScreen
@notScreen:
        bcc @none
        lda Status
        beq @bus
        lda #$0D                ; after the end of the file: RETURN
        clc
        rts
@bus:   jmp Acptr
@none:  lda #0
        clc
        rts

FileGetin:
        lda InputDev
        bne FileChrin
        jmp GetKey

FileChrout:
        pha
        lda OutputDev
        cmp #3
        bne @notScreen
        pla
        jmp ScreenOut
@notScreen:
        bcc @none
        pla
        jmp Ciout
@none:  pla
        clc
        rts

; Returns KERNAL error A with carry set; "I/O ERROR #" when messages are on.
IoError:
        pha
        bit MessageFlag
        bvc @quiet
        ldx #0
@text:  lda ErrorText,x
        beq @number
        jsr ScreenOut
        inx
        bne @text
@number:
        pla
        pha
        ora #$30
        jsr ScreenOut
@quiet: pla
        sec
        rts
ErrorText:
        .byte $0D, "I/O ERROR #", 0

; Power-on and reset: I/O chips, memory bounds, RAM vectors, screen; then BASIC. Also
; the small jump-table calls that only read or set KERNAL variables.
.include "kernal.inc"
.export Reset, IoInit, Ramtas, Restor, Vector, Cint
.export SetMsg, SetTimeout, MemTopCall, MemBotCall, ReadStatus, SetLfs, SetNam
.import ClearScreen, PlaceCursor, KeyLogEntry, StandardIrq, BrkHandler, NmiHandler
.import FileOpen, FileClose, FileChkin, FileChkout, ClearChannels, FileChrin, FileChrout
.import StopTest, FileGetin, CloseAll, LoadFile, SaveFile

.segment "RESET"
; $FCE2: the reset vector's target (SYS 64738 restarts the machine from here too).
Reset:  ldx #$FF
        sei
        txs
        cld
        jsr FindCartridge
        bne @basic
        jmp ($8000)             ; a cartridge with the "CBM80" signature starts itself
@basic: jsr IoInit
        jsr Ramtas
        jsr Restor
        jsr Cint
        cli
        jmp (BasicCold)
.assert Reset = $FCE2, lderror, "reset must stay at $FCE2"

.segment "CODE"

; Z set when $8004 holds the autostart signature.
FindCartridge:
        ldx #4
@cmp:   lda $8004,x
        cmp CartridgeSignature,x
        bne @x
        dex
        bpl @cmp
        lda #0
@x:     rts
CartridgeSignature:
        .byte $C3, $C2, $CD, $38, $30

; IOINIT: CIAs quiet, CIA1 timer A interrupting 60 times a second, the 6510 port,
; VIC bank 0 and the serial lines released.
IoInit: lda #$7F
        sta Cia1+CiaIcr
        sta Cia2+CiaIcr
        sta Cia1+CiaPra
        lda #$08
        sta Cia1+CiaCra
        sta Cia2+CiaCra
        sta Cia1+CiaCrb
        sta Cia2+CiaCrb
        ldx #0
        stx Cia1+CiaDdrb
        stx Cia2+CiaDdrb
        stx Sid+$18
        dex
        stx Cia1+CiaDdra
        lda #$07
        sta Cia2+CiaPra
        lda #$3F
        sta Cia2+CiaDdra
        lda #$E7
        sta IoPort
        lda #$2F
        sta IoPort-1
        ; 985248 Hz / $4025 = 60 interrupts a second
        lda #$25
        sta Cia1+CiaTaLo
        lda #$40
        sta Cia1+CiaTaHi
        lda #$81
        sta Cia1+CiaIcr
        lda #$11
        sta Cia1+CiaCra
        rts

; RAMTAS: clears the KERNAL's pages, finds where RAM ends below the BASIC ROM and sets
; the memory bounds. The test keeps the bytes it probes.
Ramtas: lda #0
        tay
@clear: sta $0002,y
        sta $0200,y
        sta $0300,y
        iny
        bne @clear
        lda #<TapeBuffer
        sta TapeBuf
        lda #>TapeBuffer
        sta TapeBuf+1
        lda #$04
        sta ScreenPage
        ; one probe per page from $0800 up to the first page that does not keep a byte
        lda #$08
        sta Src+1
        ldy #0
        sty Src
@page:  lda (Src),y
        tax
        lda #$55
        sta (Src),y
        cmp (Src),y
        bne @top
        lda #$AA
        sta (Src),y
        cmp (Src),y
        bne @top
        txa
        sta (Src),y
        inc Src+1
        lda Src+1
        cmp #$A0
        bne @page
        beq @found
@top:   txa
        sta (Src),y
@found: ldx #0
        ldy Src+1
        clc
        jsr MemTopCall
        ldx #$00                ; BASIC keeps a zero here; its text starts one on
        ldy #$08
        clc
        jmp MemBotCall

; RESTOR: the RAM vectors $0314-$0333 get their standard targets.
Restor: ldx #<DefaultVectors
        ldy #>DefaultVectors
        clc
; VECTOR: carry set copies the RAM vectors to (X/Y), carry clear copies (X/Y) to them.
Vector: stx Src
        sty Src+1
        ldy #VectorBytes-1
@copy:  bcs @save
        lda (Src),y
        sta IrqVec,y
        bcc @next
@save:  lda IrqVec,y
        sta (Src),y
@next:  dey
        bpl @copy
        rts

DefaultVectors:
        .word StandardIrq, BrkHandler, NmiHandler
        .word FileOpen, FileClose, FileChkin, FileChkout, ClearChannels, FileChrin, FileChrout
        .word StopTest, FileGetin, CloseAll, BrkHandler, LoadFile, SaveFile
VectorBytes = * - DefaultVectors

; CINT: VIC set up for the text screen, editor state, cleared screen.
Cint:   ldx #VicInitCount-1
@vic:   lda VicInitValues,x
        ldy VicInitRegisters,x
        sta Vic,y
        dex
        bpl @vic
        lda #0
        sta KeyCount
        sta Reverse
        sta QuoteMode
        sta InsertCount
        sta FromScreen
        sta BlinkPhase
        sta CaseLock
        sta InputDev
        lda #3
        sta OutputDev
        lda #14
        sta TextColour
        lda #10
        sta BufferSize
        lda #4
        sta RepeatSpeed
        lda #16
        sta RepeatDelay
        lda #20
        sta BlinkCount
        lda #1
        sta BlinkOff
        lda #64
        sta LastKey
        sta CurrentKey
        lda #<KeyLogEntry
        sta KeyLogVec
        lda #>KeyLogEntry
        sta KeyLogVec+1
        lda ScreenPage
        bne @page
        lda #$04
        sta ScreenPage
@page:  jmp ClearScreen

VicInitRegisters:
        .byte $11, $16, $18, $15, $1A, $19, $20, $21, $17, $1D, $1B, $1C
VicInitValues:
        .byte $1B, $C8, $14, $00, $00, $FF, 14, 6, $00, $00, $00, $00
VicInitCount = * - VicInitValues

SetMsg: sta MessageFlag
ReadStatus:
        lda Status
        rts

SetTimeout:
        sta SerialTimeout
        rts

; MEMTOP / MEMBOT: carry set reads the bound into X/Y, carry clear sets it.
MemTopCall:
        bcc @set
        ldx MemTop
        ldy MemTop+1
@set:   stx MemTop
        sty MemTop+1
        rts

MemBotCall:
        bcc @set
        ldx MemBottom
        ldy MemBottom+1
@set:   stx MemBottom
        sty MemBottom+1
        rts

SetLfs: sta LogFile
        stx Device
        sty SecAddr
        rts

SetNam: sta NameLen
        stx NamePtr
        sty NamePtr+1
        rts


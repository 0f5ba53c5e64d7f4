; A stand-in for BASIC that uses the KERNAL only through its jump table: prints a
; banner and the free memory, then reads lines with CHRIN into $0200 (length at
; LineLength, count of lines at LineCount). A line "G" calls the routine at Go
; (a SYS), "L" loads "X" from device 9 and keeps the carry and A.
CHROUT = $FFD2
CHRIN  = $FFCF
MEMTOP = $FF99
MEMBOT = $FF9C
SETLFS = $FFBA
SETNAM = $FFBD
LOAD   = $FFD5
LineLength = $02A7
LineCount  = $02A8
Go         = $02A9              ; $02A9/$02AA
LoadResult = $02AB              ; A and carry of the last LOAD
LoadCarry  = $02AC
WarmCount  = $02AD
Ptr        = $FB

.segment "CODE"
        .word Cold, Warm
Cold:   ldx #0
@text:  lda Banner,x
        beq @free
        jsr CHROUT
        inx
        bne @text
@free:  sec
        jsr MEMBOT
        stx Ptr
        sty Ptr+1
        sec
        jsr MEMTOP
        txa
        sec
        sbc Ptr
        tax
        tya
        sbc Ptr+1
        jsr PrintNumber
        ldx #0
@bytes: lda BytesFree,x
        beq Ready
        jsr CHROUT
        inx
        bne @bytes
Warm:   inc WarmCount
Ready:  ldx #$FF
        txs
        lda #$80
        sta $9D
        ldx #0
@text:  lda ReadyText,x
        beq Loop
        jsr CHROUT
        inx
        bne @text
Loop:   ldx #0
@read:  jsr CHRIN
        sta $0200,x
        inx
        cmp #$0D
        bne @read
        dex
        stx LineLength
        inc LineCount
        cpx #1
        bne Loop
        lda $0200
        cmp #'G'
        bne @load
        jsr CallGo
        jmp Loop
@load:  cmp #'L'
        bne Loop
        lda #1
        ldx #9
        ldy #0
        jsr SETLFS
        lda #1
        ldx #<FileName
        ldy #>FileName
        jsr SETNAM
        lda #0
        ldx #$01
        ldy #$08
        jsr LOAD
        sta LoadResult
        lda #0
        rol a
        sta LoadCarry
        jmp Loop
CallGo: jmp (Go)

; A/X = 16-bit number (high/low), printed in decimal without leading zeros.
PrintNumber:
        sta Ptr+1
        stx Ptr
        ldy #0                  ; digit index
        lda #0
        sta $02AE               ; a digit has been printed
@digit: ldx #'0'
@sub:   lda Ptr
        sec
        sbc PowersLo,y
        pha
        lda Ptr+1
        sbc PowersHi,y
        bcc @done
        sta Ptr+1
        pla
        sta Ptr
        inx
        bne @sub
@done:  pla
        txa
        cpy #4
        beq @print
        cmp #'0'
        bne @print
        lda $02AE
        beq @skip
        txa
@print: jsr CHROUT
        inc $02AE
@skip:  iny
        cpy #5
        bne @digit
        rts
PowersLo: .byte <10000, <1000, <100, <10, <1
PowersHi: .byte >10000, >1000, >100, >10, >1

Banner:    .byte $93, "STUB BASIC", $0D, 0
BytesFree: .byte " BYTES FREE", $0D, 0
ReadyText: .byte $0D, "READY.", $0D, 0
FileName:  .byte "X"

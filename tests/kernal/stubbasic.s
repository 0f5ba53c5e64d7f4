; A stand-in for BASIC that uses the KERNAL only through its jump table: prints a
; banner and the free memory, then reads lines with CHRIN into $0200 (length at
; LineLength, count of lines at LineCount). One-letter commands:
;   G  calls the routine at Go (a SYS)
;   L  LOAD/VERIFY with the parameters at IoDevice.. (name at IoName)
;   S  SAVE from SaveStart to SaveEnd (exclusive)
;   P  prints the prompt "? " (the next line read is the answer)
;   R  OPEN 2 with the parameters, CHKIN, CHRIN until ST is set (bytes to $C000), CLOSE
; Results: A, carry, X, Y and ST of the last call at IoResult.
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
WarmCount  = $02AD
IoDevice   = $02B0
IoSecond   = $02B1
IoVerify   = $02B2
IoNameLen  = $02B3
SaveStart  = $02B4
SaveEnd    = $02B6
IoResult   = $02B8              ; A, carry, X, Y, ST
ReadCount  = $02BD              ; bytes read by R
IoName     = $02C0
OPEN   = $FFC0
CLOSE  = $FFC3
CHKIN  = $FFC6
CLRCHN = $FFCC
SAVE   = $FFD8
READST = $FFB7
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
        inx                     ; the program starts one past MEMBOT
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
        bne @save
        jsr Params
        lda IoVerify
        ldx #$01
        ldy #$08
        jsr LOAD
        jsr Keep
        jmp Loop
@save:  cmp #'S'
        bne @file
        jsr Params
        lda SaveStart
        sta Ptr
        lda SaveStart+1
        sta Ptr+1
        lda #Ptr
        ldx SaveEnd
        ldy SaveEnd+1
        jsr SAVE
        jsr Keep
        jmp Loop
@file:  cmp #'P'
        bne @rfile
        lda #'?'                ; a prompt, as INPUT prints it
        jsr CHROUT
        lda #' '
        jsr CHROUT
        jmp Loop
@rfile: cmp #'R'
        bne @done
        jsr Params
        jsr OPEN
        jsr Keep
        bcs @done
        ldx #2
        jsr CHKIN
        jsr Keep
        bcs @close
        lda #0
        sta ReadCount
@byte:  jsr CHRIN
        ldx ReadCount
        sta $C000,x
        inc ReadCount
        jsr READST
        beq @byte
        sta IoResult+4
@close: jsr CLRCHN
        lda #2
        jsr CLOSE
@done:  jmp Loop
CallGo: jmp (Go)

Params: lda #2
        ldx IoDevice
        ldy IoSecond
        jsr SETLFS
        lda IoNameLen
        ldx #<IoName
        ldy #>IoName
        jmp SETNAM

; Keeps A, carry, X, Y and ST of a KERNAL call.
Keep:   sta IoResult
        stx IoResult+2
        sty IoResult+3
        lda #0
        rol a
        sta IoResult+1
        lda $90
        sta IoResult+4
        lda IoResult+1
        lsr a                   ; carry as it was
        lda IoResult
        rts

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

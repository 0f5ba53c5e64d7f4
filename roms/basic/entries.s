; Entries that programs call at fixed addresses inside BASIC's areas of the KERNAL ROM.

        .segment "E386"
; $E386: back to BASIC's READY. prompt and main loop.
readyentry:
        jmp ready
.assert readyentry = $E386, lderror, "the READY entry must stay at $E386"

        .segment "FD15"
; $FD15: RESTOR, the RAM vectors $0314-$0333 set to the KERNAL's own.
restorentry:
        jmp RESTOR
.assert restorentry = $FD15, lderror, "RESTOR must stay at $FD15"

        .segment "FD50"
; $FD50: RAMTAS, memory cleared and tested, MEMBOT/MEMTOP set.
ramtasentry:
        jmp RAMTAS
.assert ramtasentry = $FD50, lderror, "RAMTAS must stay at $FD50"

        .segment "HI3"
; The BASIC ROM's entries that need a step around our routines.
runclr: jsr stxtpt              ; (see $A659)
        jsr CLALL
        jmp clearc
; TXTPTR just before the program, where RUN starts reading it.
stxtpt: lda txttab
        sec
        sbc #1
        sta txtptr
        lda txttab+1
        sbc #0
        sta txtptr+1
        rts
foutent:                        ; (see $BDDD)
        jsr fout
        lda #<fbuffr
        ldy #>fbuffr
        rts

        .segment "FDA3"
; $FDA3: IOINIT, the CIAs, SID and processor port set up.
ioinitentry:
        jmp IOINIT
.assert ioinitentry = $FDA3, lderror, "IOINIT must stay at $FDA3"

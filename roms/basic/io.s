; LOAD, SAVE, VERIFY and the file statements, all through the KERNAL jump table.

; [name [,device [,secondary]]] for LOAD/SAVE/VERIFY: defaults "", 1, 0.
; Anything after the secondary address is left alone (a directory line typed over).
        .segment "HI3P2"
plsv:   lda #0
        jsr SETNAM
        jsr chrgot
        beq @set
        jsr getnam
@set:   jsr devsec
        lda #0
        jmp SETLFS

; A file name: the string expression at TXTPTR given to SETNAM.
getnam: jsr frmevl
        jsr chkstr
        jsr frefac
        ldx index
        ldy index+1
        jmp SETNAM

; [,device [,secondary]] at TXTPTR, as LOAD/SAVE/VERIFY and OPEN take them: X = device
; (1 when not given), Y = secondary address (0 when not given). The numbers wait on the
; stack while the next expression runs: evaluation may use any scratch.
devsec: lda #1
        pha
        lda #0
        pha
        jsr chrgot
        beq @done
        jsr combyt
        pla
        pla
        txa
        pha
        lda #0
        pha
        jsr chrgot
        beq @done
        jsr combyt
        pla
        txa
        pha
@done:  pla
        tay
        pla
        tax
        rts

; VERIFY compares the file with memory: ?VERIFY ERROR on a difference, else "OK" in
; direct mode.
        .segment "HI3"
verify: lda #1
        skip2
load:   lda #0
        pha
        jsr plsv
        pla
        pha
        ldx txttab
        ldy txttab+1
        jsr LOAD
        bcc :+
        jmp ioerr
:       stx index2
        pla
        beq @load
        jsr READST
        and #$10
        beq :+
        ldx #ERR_VERIFY
        jmp error
:       lda curlin+1
        cmp #$FF
        bne @rts
        lda #<okmsg
        ldy #>okmsg
        jmp strout
@load:
        sty index2+1
        lda curlin+1
        cmp #$FF
        bne @chain
        ; direct mode: the program ends where the load ended
        lda index2
        sta vartab
        lda index2+1
        sta vartab+1
        jsr linkprg
        jsr clearc
        jmp ready
@chain: ; in a program: start the loaded one, keeping the variables
        jsr linkprg
        jsr stxtpt
        jmp resetstk
@rts:   rts

; A KERNAL error code (1-9) in A as a BASIC error; 0 means RUN/STOP.
        .segment "HI3P1"
ioerr:  tax
        bne :+
        ldx #ERR_BREAK
:       jmp error

save:   jsr plsv
        ldx vartab
        ldy vartab+1
        lda #txttab
        jsr SAVE
        bcc :+
        jmp ioerr
:       rts

; The cold start's first line.
        .segment "HI3Q"
banner: .byte 13, "     *** SHOW 64 BASIC V2 ***", 13, 13, " ", 0

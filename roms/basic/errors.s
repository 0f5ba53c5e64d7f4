; Error messages (numbered as programs expect them, 1-30), the error routine, and
; small output and syntax-check helpers shared by everything.

ERR_TOOMANYFILES = 1
ERR_FILEOPEN     = 2
ERR_FILENOTOPEN  = 3
ERR_FILENOTFOUND = 4
ERR_DEVNOTPRES   = 5
ERR_NOTINPUT     = 6
ERR_NOTOUTPUT    = 7
ERR_MISSINGNAME  = 8
ERR_ILLDEVICE    = 9
ERR_NEXTWOFOR    = 10
ERR_SYNTAX       = 11
ERR_RETWOGOSUB   = 12
ERR_OUTOFDATA    = 13
ERR_ILLQUAN      = 14
ERR_OVERFLOW     = 15
ERR_OUTOFMEM     = 16
ERR_UNDEFSTMT    = 17
ERR_BADSUBS      = 18
ERR_REDIM        = 19
ERR_DIVZERO      = 20
ERR_ILLDIRECT    = 21
ERR_TYPEMISM     = 22
ERR_STRTOOLONG   = 23
ERR_FILEDATA     = 24
ERR_FORMULA      = 25
ERR_CANTCONT     = 26
ERR_UNDEFFN      = 27
ERR_VERIFY       = 28
ERR_LOAD         = 29
ERR_BREAK        = 30


        .segment "C39"  ; packed
synerr: ldx #ERR_SYNTAX
        skip2
iqerr:  ldx #ERR_ILLQUAN
        skip2
omerr:  ldx #ERR_OUTOFMEM
        skip2
tmerr:  ldx #ERR_TYPEMISM
        skip2
ovferr: ldx #ERR_OVERFLOW
        skip2
bserr:  ldx #ERR_BADSUBS
        skip2
dzerr:  ldx #ERR_DIVZERO
        skip2
userr:  ldx #ERR_UNDEFSTMT
        skip2
ftcerr: ldx #ERR_FORMULA
        skip2
odrerr: ldx #ERR_OUTOFDATA
        skip2
sterr:  ldx #ERR_STRTOOLONG
; Reports error X and returns to READY.
error:  jmp (ierror)
        .segment "C18"  ; packed
error1: stx errnum
        jsr CLRCHN
        lda #0
        sta channl
        jsr crdoifcol
        lda #'?'
        jsr CHROUT
        ldx errnum
        jsr prterr
        lda #<errmsg
        ldy #>errmsg
        jsr strout
errfin: ldy curlin+1
        iny
        beq :+
        jsr inprt
:       jmp ready

; Prints the text of error X (1-30), found through the table of their addresses.
        .segment "C17"  ; packed
prterr: txa
        asl
        tax
        lda errvec-2,x
        ldy errvec-1,x
        ldx #1
        jmp prtent

; Prints " IN <current line>".
        .segment "C28"  ; packed
inprt:  lda #<inmsg
        ldy #>inmsg
        jsr strout
        ldx curlin
        lda curlin+1
        jmp linprt



        .segment "C18"  ; packed
savecont:
        lda curlin+1
        cmp #$FF
        beq @rts
        sta oldlin+1
        lda curlin
        sta oldlin
        lda txtptr
        sta oldtxt
        lda txtptr+1
        sta oldtxt+1
@rts:   rts

; Prints the zero-terminated string at A/Y.
        .segment "C2"  ; packed
strout: sta index
        sty index+1
        ldy #0
@l:     lda (index),y
        beq @rts
        jsr CHROUT
        iny
        bne @l
@rts:   rts

; A carriage return if the cursor is not at the start of a line.
        .segment "C23"  ; packed
crdoifcol:
        lda channl
        bne crdo
        sec
        jsr PLOT
        tya
        bne crdo
        rts
crdo:   lda #13
        jmp CHROUT

; Prints the unsigned 16-bit number A (high) X (low) without leading space.
        .segment "C11"  ; packed
linprt: sta facho
        stx facho+1
        lda #0
        sta facsgn
        ldx #$90
        jsr floatc
        jsr fout
        lda #<(fbuffr+1)
        ldy #>(fbuffr+1)
        jmp strout

; Syntax helpers: CHRGOT must be the expected character, then CHRGET.
        .segment "C18"  ; packed
chkcls: lda #')'
        skip2
chkopn: lda #'('
        skip2
chkcom: lda #','
synchr: ldy #0
        cmp (txtptr),y
        bne @err
        jmp chrget
@err:   jmp synerr

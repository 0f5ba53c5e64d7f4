; Entries that machine code calls at fixed addresses in the BASIC ROM, each a jump into
; the routine with the same register contract. Each segment's start address in basic.cfg
; fixes its place (ld65 fails when code runs into one); tools/pack.py fits the code around them.

        .segment "FA474"
        jmp ready               ; $A474: READY. and the main loop
        .segment "FA480"
main:   jmp (imain)             ; $A480: the main loop, through its vector
; $A483: the main loop (IMAIN): a line typed, then stored or run. Extensions that hook
; CHRGET know direct mode by the return address $A48C of the call at $A48A.
main1:  jsr inlinm
        stx txtptr
        sty txtptr+1
chrgetmain:
        jsr chrget
        tax
        beq main1
        bcs :+
        jmp numline
:       jsr crunch
        lda #<(buf-1)
        sta txtptr
        lda #>(buf-1)
        sta txtptr+1
        jmp (igone)
.assert main1 = main + 3 && chrgetmain = main + 10, error, "the main loop must stay at $A480, $A483, $A48A"
        .segment "FA533"
        jmp linkprg             ; $A533: relink the program lines
        .segment "FA659"
        jmp runclr              ; $A659: TXTPTR to the program start, then CLR
        .segment "FA7AE"
        jmp newstt              ; $A7AE: run the statement after TXTPTR
        .segment "FA7E4"
; $A7E4: the next statement run (IGONE). Extensions know a statement's start by the
; return address $A7E6 of this call to CHRGET; $A7E7 runs the statement in A.
gone1:  jsr chrget
        jsr dostmt
        jmp newstt
; $A7ED: executes the statement whose first character is in A (flags from CHRGET).
dostmt: beq @rts
        sec
        sbc #$80
        bcc @let
        cmp #TK_NEW-$80+1
        bcs @go
        asl
        tay
        lda stmttab+1,y
        pha
        lda stmttab,y
        pha
        jmp chrget
@let:   jmp let
@go:    cmp #TK_GO-$80
        bne @syn
        jsr chrget
        lda #TK_TO
        jsr synchr
        jmp goto
@syn:   jmp synerr
@rts:   rts
.assert dostmt = gone1 + 9, error, "the statement loop must stay at $A7E4 and $A7ED"
        .segment "FA96B"
        jmp linget              ; $A96B: line number at TXTPTR into $14/$15
        .segment "FAB1E"
        jmp strout              ; $AB1E: print the zero-ended text at A (low) / Y (high)
        .segment "FAB47"
        jmp CHROUT              ; $AB47: print A on the current output
        .segment "FAD8A"
; $AD8A: a numeric expression into FAC.
frmnum: jsr frmevl
; $AD8D: TYPE MISMATCH unless the last expression was a number; $AD8F: unless a string.
chknum: clc
        .byte $24               ; BIT zero page: skips the SEC
chkstr: sec
        lda valtyp              ; $FF for a string
        bcs @str
        bne @err
        rts
@str:   beq @err
        rts
@err:   jmp tmerr
.assert chknum = frmnum + 3 && chkstr = frmnum + 5, error, "CHKNUM and CHKSTR must stay at $AD8D and $AD8F"
        .segment "FAD9E"
        jmp frmevl              ; $AD9E: any expression (FAC, or a string descriptor)
        .segment "FAEF7"
        jmp chkcls              ; $AEF7: ')' or SYNTAX ERROR
        jmp chkopn              ; $AEFA: '('
        jmp chkcom              ; $AEFD: ','
        .segment "FB08B"
        jmp ptrget              ; $B08B: the variable named at TXTPTR (made if new): A/Y and $47/$48
        .segment "FB1AA"
        jmp ayint               ; $B1AA: FAC to a signed integer, A high, Y low
        .segment "FB391"
        jmp givayf              ; $B391: signed integer A high, Y low into FAC
        .segment "FB3A2"
        tya                     ; $B3A2: Y (0-255) into FAC
        jmp sngflt
        .segment "FB79E"
        jmp getbyt              ; $B79E: expression 0-255 into X
        .segment "FB7EB"
        jmp getnum              ; $B7EB: address into $14/$15, comma, byte into X
        .segment "FB7F7"
        jmp getadr              ; $B7F7: FAC 0-65535 into $14/$15, Y low, A high
        .segment "FB849"
        lda #<fhalf             ; $B849: FAC = FAC + 0.5
        ldy #>fhalf
        jmp fadd1
        .segment "FB850"
        jsr conupk              ; $B850: FAC = the packed number at A/Y - FAC
        jmp fsub                ; $B853: FAC = ARG - FAC
        .segment "FB867"
fadd1:  jsr conupk              ; $B867: FAC = the packed number at A/Y + FAC
        jmp fadd                ; $B86A: FAC = ARG + FAC
        .segment "FBA28"
        jsr conupk              ; $BA28: FAC = the packed number at A/Y * FAC
        jmp fmul                ; $BA2B: FAC = ARG * FAC
        .segment "FBA8C"
        jmp conupk              ; $BA8C: ARG = the packed number at A/Y
        .segment "FBAE2"
        jmp mul10               ; $BAE2: FAC = FAC * 10
        .segment "FBAFE"
        jmp div10               ; $BAFE: FAC = FAC / 10
        .segment "FBB0F"
        jsr conupk              ; $BB0F: FAC = the packed number at A/Y / FAC
        jmp fdiv                ; $BB12: FAC = ARG / FAC
        .segment "FBBA2"
        jmp movfm               ; $BBA2: FAC from the packed number at A (low) / Y (high)
        .segment "FBBD4"
        jmp movmf               ; $BBD4: FAC (rounded) to the packed number at X (low) / Y (high)
        .segment "FBBFC"
        jmp movaf               ; $BBFC: FAC = ARG
        .segment "FBC0C"
        jmp movfa               ; $BC0C: ARG = FAC (rounded)
        .segment "FBC1B"
        jmp round               ; $BC1B: FAC rounded by its rounding byte $70
        .segment "FBC2B"
        jmp sign                ; $BC2B: A = sign of FAC: 1, 0 or $FF
        .segment "FBC39"
        jmp sgnfac              ; $BC39: FAC = SGN(FAC)
        .segment "FBC58"
        lsr facsgn              ; $BC58: FAC = ABS(FAC)
        rts
        jmp fcomp               ; $BC5B: A = sign of FAC minus the packed number at A/Y
        .segment "FBC9B"
        jmp qint                ; $BC9B: FAC to a 32-bit integer in $62-$65, highest first
        .segment "FBCCC"
        jmp int                 ; $BCCC: FAC = INT(FAC)
        .segment "FBCF3"
        jmp fin                 ; $BCF3: the number at TXTPTR into FAC
        .segment "FBDCD"
        jmp linprt              ; $BDCD: print the number A (high) / X (low)
        .segment "FBDDD"
        jmp foutent             ; $BDDD: FAC as text at $0100, A (low) / Y (high) point at it
        .segment "FBFB4"
        jmp negfac              ; $BFB4: FAC = -FAC

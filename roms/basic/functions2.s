; Functions that live in BASIC's fifth area of the KERNAL ROM: ASC, CHR$, STR$.

; ASC: the code of the first character (ILLEGAL QUANTITY for an empty string).
ascf:   jsr chkstr
        jsr frefac
        tax
        bne :+
        jmp iqerr
:       ldy #0
        lda (index),y
        jmp sngflt

; CHR$: a one-character string.
chrf:   jsr chknum
        jsr conint
        txa
        pha
        lda #1
        jsr strspa
        pla
        ldy #0
        sta (index2),y
        lda #1
        jmp putnew

; STR$: the number as PRINT shows it (with its leading space or minus sign).
strf:   jsr chknum
        jsr fout
        ldy #0
:       lda fbuffr,y
        beq :+
        iny
        bne :-
:       tya
        jsr strspa
        tay
        beq @done
:       dey
        lda fbuffr,y
        sta (index2),y
        tya
        bne :-
@done:  lda strlen
        jmp putnew

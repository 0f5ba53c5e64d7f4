; Keywords and their tokens ($80-$CB, the order is the token value), the cruncher that
; turns a typed line into tokens and the keyword printer used by LIST.

.macro kw str
        .repeat .strlen(str)-1, i
        .byte .strat(str, i)
        .endrep
        .byte .strat(str, .strlen(str)-1) | $80
.endmacro

TK_END    = $80
TK_FOR    = $81
TK_NEXT   = $82
TK_DATA   = $83
TK_INPUTN = $84
TK_INPUT  = $85
TK_DIM    = $86
TK_READ   = $87
TK_LET    = $88
TK_GOTO   = $89
TK_RUN    = $8A
TK_IF     = $8B
TK_RESTORE= $8C
TK_GOSUB  = $8D
TK_RETURN = $8E
TK_REM    = $8F
TK_STOP   = $90
TK_ON     = $91
TK_WAIT   = $92
TK_LOAD   = $93
TK_SAVE   = $94
TK_VERIFY = $95
TK_DEF    = $96
TK_POKE   = $97
TK_PRINTN = $98
TK_PRINT  = $99
TK_CONT   = $9A
TK_LIST   = $9B
TK_CLR    = $9C
TK_CMD    = $9D
TK_SYS    = $9E
TK_OPEN   = $9F
TK_CLOSE  = $A0
TK_GET    = $A1
TK_NEW    = $A2
TK_TAB    = $A3
TK_TO     = $A4
TK_FN     = $A5
TK_SPC    = $A6
TK_THEN   = $A7
TK_NOT    = $A8
TK_STEP   = $A9
TK_PLUS   = $AA
TK_MINUS  = $AB
TK_MUL    = $AC
TK_DIV    = $AD
TK_POW    = $AE
TK_AND    = $AF
TK_OR     = $B0
TK_GT     = $B1
TK_EQ     = $B2
TK_LT     = $B3
TK_SGN    = $B4
TK_LEFT   = $C8
TK_MID    = $CA
TK_GO     = $CB


; Tokenises the line in buf from the text pointer's position to its end, in place.
; Outside quotes a keyword (or its abbreviation: leading letters, the last one shifted)
; becomes its token; after DATA up to a colon and after REM to the end, text stays.
        .segment "C7"  ; packed
crunch: jmp (icrnch)
        .segment "C14"  ; packed
crunch1:
        ldx txtptr
        stx count               ; write index
        lda #0
        sta garbfl              ; bit 7: in quotes, bit 6: in DATA
@next:  lda buf,x
        beq @end
        bit garbfl
        bmi @quote
        bvs @data
        cmp #'"'
        beq @toggle
        cmp #'?'
        bne :+
        lda #TK_PRINT
        bne @store
:       cmp #$80
        bcs @store              ; shifted characters stand for themselves
        cmp #' '
        beq @store
        cmp #'0'
        bcc :+
        cmp #'<'
        bcc @store              ; digits, colon and semicolon
:       jsr kwfind
        cmp #TK_DATA
        bne :+
        ldy #$40
        sty garbfl
:       cmp #TK_REM
        bne @store
@rem:   ldy count               ; REM: the rest of the line stays as typed
        sta buf,y
        inc count
        inx
        lda buf,x
        bne @rem
        beq @end
@data:  cmp #':'
        bne @quote
        ldy #0
        sty garbfl
@quote: cmp #'"'
        bne @store
@toggle:
        pha
        lda garbfl
        eor #$80
        sta garbfl
        pla
@store: ldy count
        sta buf,y
        inc count
        inx
        bne @next
@end:   ldy count
        sta buf,y
        iny
        sty count               ; count: index just past the line's closing zero
        sta buf,y               ; two more zeros: an end-of-program link for direct mode
        sta buf+1,y
        rts

; Looks for a keyword at buf,X: A = its token with X at its last character, or A = the
; character itself (X unchanged). A shifted letter ends an abbreviation.
        .segment "C11"  ; packed
kwfind: stx tmpx
        lda #<kwtab
        sta index
        lda #>kwtab
        sta index+1
        lda #TK_END
        sta tmp0
@kw:    ldx tmpx
        ldy #0
@cmp:   lda (index),y
        beq @none               ; end of table
        eor buf,x
        beq @same
        cmp #$80
        beq @found
@skip:  lda (index),y           ; mismatch: on to the next keyword
        iny
        asl
        bcc @skip
        tya
        clc
        adc index
        sta index
        bcc :+
        inc index+1
:       inc tmp0
        bne @kw
@same:  lda (index),y
        bmi @found
        inx
        iny
        bne @cmp
@none:  ldx tmpx
        lda buf,x
        rts
@found: lda tmp0
        rts

; Prints the keyword of token A (>= $80) through CHROUT.
        .segment "C7"  ; packed
prtkw:  sec
        sbc #$7F
        tax
        lda #<kwtab
        ldy #>kwtab
; Prints entry X (counting from 1) of the table at A/Y, whose entries end with bit 7.
prtent: sta index
        sty index+1
        ldy #0
@find:  dex
        beq @print
@skip:  lda (index),y
        iny
        bne :+
        inc index+1
:       asl
        bcc @skip
        bcs @find
@print: lda (index),y
        beq @rts                ; (the messages end with a zero)
        pha
        and #$7F
        jsr CHROUT
        iny
        bne :+
        inc index+1
:       pla
        bpl @print
@rts:   rts

; Functions: numeric (SGN ... PEEK), string (LEN ... MID$), the power operator,
; TI/TI$, DEF FN and FN. Transcendentals reduce the argument and sum a short series.

; USR: the routine at $0311 gets the argument in FAC and leaves its result there.
        .segment "C42"  ; packed
usrf:   jmp usrpok

; PEEK
        .segment "C41"  ; packed
peekf:  jsr chknum
        jsr getadr
        ldy #0
        lda (linnum),y
        jmp sngflt

; TI: the jiffy clock.
        .segment "C18"  ; packed
getti:  jsr RDTIM
        sty facho
        stx facho+1
        sta facho+2
        lda #0
        sta facho+3
        sta facsgn
        sta facov
        lda #$98
        sta facexp
        jmp normal

; LEN, VAL (ASC, CHR$ and STR$ are in functions2.s)
        .segment "C3"  ; packed
lenf:   jsr chkstr
        jsr frefac
        jmp sngflt
        .segment "C11"  ; packed
valf:   jsr chkstr
        jsr frefac
        ldx #0
        stx valtyp              ; a number, even from the empty string
        tay
        bne :+
        jmp zerofac
:
        lda txtptr
        pha
        lda txtptr+1
        pha
        lda index
        sta txtptr
        lda index+1
        sta txtptr+1
        lda (index),y           ; a zero after the text while parsing it
        pha
        tya
        pha
        lda #0
        sta (index),y
        jsr finsgn
        pla
        tay
        pla
        sta (index),y
        pla
        sta txtptr+1
        pla
        sta txtptr
        rts

; LEFT$(s, n), RIGHT$(s, n), MID$(s, p [, n]): charac = n or p, endchr = third.
        .segment "C42"  ; packed
leftf:  lda #0
        beq substr
rightf: ldy #0
        lda (dscptr),y
        sec
        sbc charac
        bcs :+
        lda #0
:       pha
        lda charac
        sta endchr
        pla
        jmp substr1
midf:   lda charac
        bne :+
        jmp iqerr
:       sec
        sbc #1
        pha
        lda endchr
        sta charac
        pla
        jmp substr1
substr: ; start A, count charac
        pha
        lda charac
        sta endchr
        pla
; Takes up to endchr characters from offset A of the string at dscptr.
substr1:
        sta tmp0
        ldy #0
        lda (dscptr),y
        sec
        sbc tmp0
        bcs :+
        lda #0
:       cmp endchr
        bcc :+
        lda endchr
:       sta tmp1
        jsr strspa
        ldy #1                  ; the source may have moved
        lda (dscptr),y
        clc
        adc tmp0
        sta index
        iny
        lda (dscptr),y
        adc #0
        sta index+1
        lda tmp1
        jsr movstr
        jsr popdsc
        lda tmp1
        jmp putnew

        .segment "C12"  ; packed
        .segment "C22"  ; packed

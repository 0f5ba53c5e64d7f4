; File I/O beyond LOAD/SAVE, WAIT, LOG/EXP (and thus ^ with fractional powers), TAN, ATN,
; TI$, DEF FN (in the KERNAL ROM's second BASIC area).
; OPEN file [,device [,secondary [,name]]]
open:   jsr getbyt
        txa
        pha
        lda #0
        jsr SETNAM
        jsr devsec
        txa
        pha
        tya
        pha
        jsr chrgot
        beq @set
        jsr chkcom
        jsr getnam
@set:   pla
        tay
        pla
        tax
        pla
        jsr SETLFS
        jsr OPEN
        bcc :+
        jmp ioerr
:       rts

close:  jsr getbyt
        txa
        jmp CLOSE

; The file number at TXTPTR made the output (fileout) or input (filein) channel and
; channl; then CHRGOT (Z set at the statement's end).
fileout:
        jsr getbyt
        stx channl
        jsr CHKOUT
        jmp chanok
filein: jsr getbyt
        stx channl              ; from a file: no prompts, no messages
        jsr CHKIN
chanok: bcc :+
        jmp ioerr
:       jmp chrgot

; CMD file [,print list]: output goes to the file until READY.
cmd:    jsr fileout
        beq :+
        jsr chkcom
        jmp print1
:       rts

; PRINT# file, list
printn: lda channl
        pha
        jsr fileout
        beq :+
        jsr chkcom
:       jsr print1
; Back to screen and keyboard; a CMD in force ends here too, as users expect of PRINT#.
restch: jsr CLRCHN
        pla
        lda #0
        sta channl
        rts

; INPUT# file, variables
inputn: lda channl
        pha
        jsr filein
        jsr chkcom
        jsr inlinp
        lda #0
        sta inpflg
        jsr inpcom
        jmp restch

; GET# file, variables
getn:   jsr chrget
        lda channl
        pha
        jsr filein
        jsr chkcom
        jsr get1
        jmp restch


; LOG: ln(m * 2^e) = e ln 2 + ln m, m in [0.707, 1.414).
logf:   jsr chknum
        lda facsgn
        bmi :+
        lda facexp
        bne :++
:       jmp iqerr
:       sec
        sbc #128
        sta tansgn
        lda #128
        sta facexp
        lda #<fsqrhalf
        ldy #>fsqrhalf
        jsr fcomp
        bpl :+
        inc facexp
        dec tansgn
:       jsr pushfac             ; m
        lda #<fone
        ldy #>fone
        jsr conupk
        jsr fadd                ; m + 1
        jsr pullarg             ; m
        jsr pushfac
        jsr movaf
        lda #<fmone
        ldy #>fmone
        jsr conupk
        jsr fadd                ; m - 1
        jsr movfa
        jsr pullfac
        jsr fdiv
        lda #<logtab
        ldy #>logtab
        jsr polyx2
        jsr pushfac
        lda tansgn
        tay
        lda #0
        cpy #$80
        bcc :+
        lda #$FF
:       jsr givayf
        lda #<fln2
        ldy #>fln2
        jsr conupk
        jsr fmul
        jsr pullarg
        jmp fadd

; EXP: e^x = 2^n * e^(f ln 2), x log2(e) = n + f.
expf:   jsr chknum
        lda #<flog2e
        ldy #>flog2e
        jsr conupk
        jsr fmul
        lda facexp
        cmp #136
        bcc :+
        lda facsgn
        bmi @zero
        jmp ovferr
@zero:  jmp zerofac
:       jsr pushfac
        jsr int
        jsr ayint
        sty tansgn
        jsr givayf
        jsr pullarg
        jsr fsub                ; f = t - n
        lda #<fln2
        ldy #>fln2
        jsr conupk
        jsr fmul
        lda #<exptab
        ldy #>exptab
        jsr poly
        lda tansgn
        bmi @down
        clc
        adc facexp
        bcc :+
        jmp ovferr
:       sta facexp
        rts
@down:  clc
        adc facexp
        bcs :+
        jmp zerofac
:       beq @zero
        sta facexp
        rts


; TAN = SIN / COS
tanf:   jsr chknum
        jsr pushfac
        jsr sin1
        jsr pullarg
        jsr pushfac
        jsr movaf
        jsr cosf
        jsr pullarg
        jmp fdiv

; ATN: 1/x above 1, then a 30-degree shift above tan 15 degrees, then the series.
atnf:   jsr chknum
        lda facsgn
        sta tansgn
        lda #0
        sta facsgn
        sta charac
        sta endchr
        lda #<fone
        ldy #>fone
        jsr fcomp
        bmi :+
        beq :+
        lda #<fone
        ldy #>fone
        jsr conupk
        jsr fdiv
        inc charac
:       lda #<ftan15
        ldy #>ftan15
        jsr fcomp
        bmi @series
        beq @series
        jsr pushfac             ; x
        lda #<fsqr3
        ldy #>fsqr3
        jsr conupk
        jsr fadd                ; x + sqr 3
        jsr pullarg
        jsr pushfac
        jsr movaf
        lda #<fsqr3
        ldy #>fsqr3
        jsr conupk
        jsr fmul
        lda #<fmone
        ldy #>fmone
        jsr conupk
        jsr fadd                ; x sqr 3 - 1
        jsr movfa
        jsr pullfac
        jsr fdiv
        inc endchr
@series:
        lda #<atntab
        ldy #>atntab
        jsr polyx2
        lda endchr
        beq :+
        lda #<fpi6
        ldy #>fpi6
        jsr conupk
        jsr fadd
:       lda charac
        beq :+
        lda #<fhalfpi
        ldy #>fhalfpi
        jsr conupk
        jsr fsub
:       lda facexp
        beq :+
        lda tansgn
        sta facsgn
:       rts


; TI$: "HHMMSS" from the jiffy clock.
gettis: jsr RDTIM
        sta resho+2
        stx resho+1
        sty resho
        lda #6
        jsr strspa
        ldx #0
        ldy #0
@part:  lda #0
        sta tmp0
@sub:   sec
        lda resho+2
        sbc timetab+2,x
        sta tempf1+2
        lda resho+1
        sbc timetab+1,x
        sta tempf1+1
        lda resho
        sbc timetab,x
        bcc @digits
        sta resho
        lda tempf1+1
        sta resho+1
        lda tempf1+2
        sta resho+2
        inc tmp0
        bne @sub
@digits:
        lda tmp0
        sty tmpy
        jsr twodig
        pha
        tya
        ldy tmpy
        sta (index2),y
        iny
        pla
        sta (index2),y
        iny
        inx
        inx
        inx
        cpx #9
        bne @part
        lda #6
        jmp putnew
timetab:
        .byte $03, $4B, $C0     ; 216000 jiffies an hour
        .byte $00, $0E, $10     ; 3600 a minute
        .byte $00, $00, $3C     ; 60 a second

; TI$ = "HHMMSS"
setti:  jsr frefac
        cmp #6
        beq :+
@iq:    jmp iqerr
:       lda index
        sta index2
        lda index+1
        sta index2+1
        jsr zerofac
        ldy #0
@pair:  sty tmpy
        lda #<fsixty
        ldy #>fsixty
        jsr conupk
        jsr fmul
        ldy tmpy
        lda (index2),y
        jsr @digit
        sta tmp0
        asl
        asl
        adc tmp0
        asl
        sta tmp0
        iny
        lda (index2),y
        jsr @digit
        clc
        adc tmp0
        iny
        sty tmpy
        pha
        jsr movfa
        pla
        jsr sngflt
        jsr fadd
        ldy tmpy
        cpy #6
        bne @pair
        lda #<fsixty
        ldy #>fsixty
        jsr conupk
        jsr fmul
        jsr qint
        lda facho+3
        ldx facho+2
        ldy facho+1
        jmp SETTIM
@digit: sec
        sbc #'0'
        cmp #10
        bcs @iq
        rts


; DEF FN name(parameter) = expression: the function variable holds the expression's
; text address and the parameter variable's address.
def:    jsr chkdir
        lda #TK_FN
        jsr synchr
        lda #$C0
        sta subflg
        jsr ptrget
        sta forpnt
        sty forpnt+1
        jsr chkopn
        lda #$80
        sta subflg
        jsr ptrget
        jsr chkcls
        lda #TK_EQ
        jsr synchr
        ldy #0
        lda txtptr
        sta (forpnt),y
        iny
        lda txtptr+1
        sta (forpnt),y
        iny
        lda varpnt
        sta (forpnt),y
        iny
        lda varpnt+1
        sta (forpnt),y
        jmp data

; FN name(argument)
fndoer: jsr chrget
        lda #$C0
        sta subflg
        inc evalfl
        jsr ptrget
        lda #0
        sta evalfl
        lda varpnt+1
        cmp #>fzero
        bne :+
        lda varpnt
        cmp #<fzero
        bne :+
        ldx #ERR_UNDEFFN
        jmp error
:       lda varpnt
        pha
        lda varpnt+1
        pha
        jsr chkopn
        jsr frmnum
        jsr chkcls
        pla
        sta defpnt+1
        pla
        sta defpnt
        ldy #3
        lda (defpnt),y
        sta index2+1
        pha
        dey
        lda (defpnt),y
        sta index2
        pha
        ldy #4                  ; save the parameter's value
:       lda (index2),y
        pha
        dey
        bpl :-
        ldx index2
        ldy index2+1
        jsr movmf
        lda txtptr
        pha
        lda txtptr+1
        pha
        ldy #0
        lda (defpnt),y
        sta txtptr
        iny
        lda (defpnt),y
        sta txtptr+1
        jsr frmnum
        pla
        sta txtptr+1
        pla
        sta txtptr
        ; restore the parameter: its address is below the five saved bytes
        tsx
        lda $0106,x
        sta index2
        lda $0107,x
        sta index2+1
        ldy #0
:       pla
        sta (index2),y
        iny
        cpy #5
        bne :-
        pla
        pla
        rts


; An address into linnum, a comma, then a byte into X: the arguments of POKE and WAIT.
; The byte's expression may use linnum (array subscripts, PEEK), so the address waits on
; the stack meanwhile.
getnum: jsr frmnum
        jsr getadr
        pha
        tya
        pha
        jsr combyt
        pla
        sta linnum
        pla
        sta linnum+1
        rts

; WAIT address, mask [, toggle]
wait:   jsr getnum
        stx tmp0
        ldx #0
        jsr chrgot
        beq :+
        jsr combyt
:       stx tmp1
        ldy #0
:       lda (linnum),y
        eor tmp1
        and tmp0
        beq :-
        rts


; SYS address: registers from and back to $030C-$030F.
sys:    jsr frmnum
        jsr getadr
        lda #>(@ret-1)
        pha
        lda #<(@ret-1)
        pha
        lda spreg
        pha
        lda sareg
        ldx sxreg
        ldy syreg
        plp
        jmp (linnum)
@ret:   php
        sta sareg
        stx sxreg
        sty syreg
        pla
        sta spreg
        rts

; ABS
absf:   jsr chknum
        lda #0
        sta facsgn
        rts

; NEW
new:    jsr scrtch
        jmp ready

; Cold and warm start, the main loop that reads and stores lines, and the statement loop.

lowtr   = $5F                   ; line found by fndlin (shares tempf2's tail)

        .segment "C21"  ; packed
coldst: cld
        ldx #$FA
        txs
        jsr initv
        jsr initcz
        sec
        jsr MEMBOT
        inx                     ; MEMBOT keeps a zero; the program starts above it
        stx txttab
        sty txttab+1
        sec
        jsr MEMTOP
        stx memsiz
        sty memsiz+1
        lda #0
        ldy #$FF
        dec txttab+1
        sta (txttab),y          ; the byte before the program is zero
        inc txttab+1
        jsr scrtch
        lda #<banner
        ldy #>banner
        jsr strout
        lda memsiz
        sec
        sbc txttab
        tax
        lda memsiz+1
        sbc txttab+1
        jsr linprt
        lda #<bytesfree
        ldy #>bytesfree
        jsr strout
        jmp ready

warmst = ready                  ; READY. resets the channels and the stack

        .segment "C33"  ; packed
vectab: .word error1, main1, crunch1, qplop1, gone1, eval1

; The character fetcher, copied to $73: CHRGET advances TXTPTR and skips spaces,
; CHRGOT re-reads; carry clear for a digit, Z set at end of statement (0 or ':').
        .segment "C27"  ; packed
chrgetsrc:
        inc txtptr
        bne :+
        inc txtptr+1
:       lda $FFFF
        cmp #':'
        bcs :+
        cmp #' '
        beq chrgetsrc           ; relative: lands on CHRGET in the copy
        sec
        sbc #'0'
        sec
        sbc #$D0
:       rts
chrgetlen = * - chrgetsrc

        .segment "C18"  ; packed
initcz: ldx #chrgetlen-1
:       lda chrgetsrc,x
        sta chrget,x
        dex
        bpl :-
        lda #$4C
        sta jmper
        sta usrpok
        lda #<iqerr
        sta usrpok+1
        lda #>iqerr
        sta usrpok+2
        ldx #4
:       lda rndseed,x
        sta rndx,x
        dex
        bpl :-
initcz1:
        lda #0
        sta channl
        sta oldtxt+1
        lda #tempst
        sta temppt
        rts

; Prints "READY." (on a fresh line) and enters the main loop.
        .segment "C1"  ; packed
ready:  ldx #$FA
        txs
        lda #0
        sta $01FB               ; no FOR/GOSUB frame below the reset stack
        sta channl
        lda #tempst
        sta temppt
        jsr CLRCHN
        jsr crdoifcol
        lda #<readymsg
        ldy #>readymsg
        jsr strout
        jmp (imain)
; The main loop's line input (see $A483): direct mode, KERNAL messages on.
        .segment "C6"  ; packed
inlinm: ldx #$FF
        stx curlin+1
        lda #$80
        jsr SETMSG
; Reads a line through CHRIN into buf, zero-terminated. Returns X/Y = buf-1.
inlin:  ldx #0
@l:     stx tmpx
        jsr CHRIN
        ldx tmpx
        cmp #13
        beq @done
        cpx #buflen
        bcs @l
        sta buf,x
        inx
        bne @l
@done:  lda #0
        sta buf,x
        ldx #<(buf-1)
        ldy #>(buf-1)
        rts

; A line starting with a number: delete, replace or insert it.
        .segment "C29"  ; packed
numline:
        jsr linget
        jsr crunch
        lda #0
        sta oldtxt+1            ; editing ends CONT
        jsr fndlin
        bcc @insert
        ; delete the old line: move the rest of the program down over it
        ldy #0
        lda (lowtr),y
        sta index
        iny
        lda (lowtr),y
        sta index+1
        lda lowtr
        sta index2
        lda lowtr+1
        sta index2+1
        jsr movedn
        lda index2
        sta vartab
        lda index2+1
        sta vartab+1
@insert:
        ldx txtptr
        lda buf,x
        beq @fini
        ; room for link, line number and the crunched text
        lda count
        sec
        sbc txtptr
        clc
        adc #4
        sta strlen
        clc
        adc vartab
        sta index2
        lda vartab+1
        adc #0
        sta index2+1
        ldx index2
        jsr chkmem
        lda vartab
        sta index
        lda vartab+1
        sta index+1
        lda index2
        sta vartab
        lda index2+1
        sta vartab+1
        jsr moveup              ; [lowtr, index) to end at index2
        ldy #0
        lda #1
        sta (lowtr),y           ; provisional link, fixed by relink
        iny
        sta (lowtr),y
        iny
        lda linnum
        sta (lowtr),y
        iny
        lda linnum+1
        sta (lowtr),y
        ldx txtptr
@copy:  iny
        lda buf,x
        sta (lowtr),y
        inx
        cpx count
        bcc @copy
@fini:  jsr linkprg
        jsr clearc
        jmp main1

; Copies bytes from index upward to index2 until index reaches vartab (index2 >= index
; is not needed: used only to move down). Leaves index2 past the last byte written.
        .segment "C18"  ; packed
movedn: ldy #0
@l:     lda index
        cmp vartab
        lda index+1
        sbc vartab+1
        bcs @done
        lda (index),y
        sta (index2),y
        inc index
        bne :+
        inc index+1
:       inc index2
        bne @l
        inc index2+1
        bne @l
@done:  rts

; Moves the block [lowtr, index) up so that it ends at index2 (copying from the top).
        .segment "C10"  ; packed
moveup: ldy #0
@l:     lda index
        cmp lowtr
        bne @go
        lda index+1
        cmp lowtr+1
        beq @done
@go:    lda index
        bne :+
        dec index+1
:       dec index
        lda index2
        bne :+
        dec index2+1
:       dec index2
        lda (index),y
        sta (index2),y
        jmp @l
@done:  rts

; Finds line linnum: carry set and lowtr at it, or carry clear and lowtr at the next
; higher line (or the end of the program).
        .segment "C18"  ; packed
fndlin: lda txttab
        ldx txttab+1
fndlnc: sta lowtr
        stx lowtr+1
@l:     ldy #1
        lda (lowtr),y
        beq @no
        ldy #3
        lda (lowtr),y
        cmp linnum+1
        bcc @next
        bne @no
        dey
        lda (lowtr),y
        cmp linnum
        bcc @next
        bne @no
        sec
        rts
@next:  ldy #1
        lda (lowtr),y
        tax
        dey
        lda (lowtr),y
        sta lowtr
        stx lowtr+1
        jmp @l
@no:    clc
        rts


; NEW: an empty program and no variables.
        .segment "C11"  ; packed
scrtch: lda #0
        tay
        sta (txttab),y
        iny
        sta (txttab),y
        lda txttab
        clc
        adc #2
        sta vartab
        lda txttab+1
        adc #0
        sta vartab+1
; CLR: forget variables, arrays and strings; RESTORE; close temporaries.
clearc: lda memsiz
        sta fretop
        lda memsiz+1
        sta fretop+1
        lda vartab
        sta arytab
        sta strend
        lda vartab+1
        sta arytab+1
        sta strend+1
        jsr restor1
        lda #tempst
        sta temppt
        lda #0
        sta subflg
        rts

; The statement loop. TXTPTR points at the last character of the previous statement.
        .segment "C11"  ; packed
newstt: jsr STOP
        bne newst1
        jmp breakc
newst1: ldy #0
        lda (txtptr),y
        beq @eol
        cmp #':'
        beq @exec
        jmp synerr
@eol:   ldy #2
        lda (txtptr),y
        bne :+
        jmp endprg
:       iny
        lda (txtptr),y
        sta curlin
        iny
        lda (txtptr),y
        sta curlin+1
        lda #0
        sta msgflg              ; a program runs: no KERNAL messages
        lda txtptr
        clc
        adc #4
        sta txtptr
        bcc @exec
        inc txtptr+1
@exec:  jmp (igone)

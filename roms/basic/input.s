; INPUT, GET and READ: values typed, pressed or read from DATA into variables.
; Stops with ILLEGAL DIRECT in direct mode.
chkdir: ldx curlin+1
        inx
        bne :+
        ldx #ERR_ILLDIRECT
        jmp error
:       rts


; GET var [, var ...]
get:    jsr chkdir
        cmp #'#'
        bne get1
        jmp getn
get1:   jsr ptrget
        sta forpnt
        sty forpnt+1
        jsr GETIN
        pha
        lda valtyp
        bne @str
        pla
        beq @zero
        cmp #'0'
        bcc @syn
        cmp #'9'+1
        bcs @syn
        sbc #'0'-1
        jsr sngflt
        jmp @num
@zero:  jsr zerofac
@num:   jsr storenum
        jmp @next
@syn:   jmp synerr
@str:   pla
        pha
        beq :+
        lda #1
:       jsr strspa
        pla
        beq :+
        ldy #0
        sta (index2),y
        lda #1
:       jsr putnew
        jsr letstr
@next:  jsr chrgot
        cmp #','
        bne :+
        jsr chrget
        jmp get1
:       rts

; INPUT ["prompt";] var [, var ...]
input:  jsr chkdir
        cmp #'"'
        bne @ask
        jsr strlit
        jsr frefac
        jsr outstr
        lda #';'
        jsr synchr
@ask:
inpask: lda txtptr
        sta opptr
        lda txtptr+1
        sta opptr+1
        jsr qinlin
        lda buf
        bne :+
        jmp data                ; nothing typed: variables stay as they were
:       lda #0
        sta inpflg
        jmp inpcom

; Prints "? " and reads a line: inpptr at its first character.
qinlin: lda #<qmsg
        ldy #>qmsg
        jsr strout
; Reads a line into buf with inpptr at its first character.
inlinp: jsr inlin
        lda #<buf
        sta inpptr
        lda #>buf
        sta inpptr+1
        rts
qmsg:   .byte "? ", 0
qqmsg:  .byte "?? ", 0

; Reads values for the variable list at TXTPTR from the text at inpptr (READ: from
; datptr).
inpcom: lda inpflg
        bpl @var
        lda datptr
        sta inpptr
        lda datptr+1
        sta inpptr+1
@var:   jsr ptrget
        sta forpnt
        sty forpnt+1
        lda valtyp
        pha
        lda intflg
        pha
        jsr swaptx
        jsr chrgot
        bne @have
        ; the text is used up: more input or the next DATA
        bit inpflg
        bmi @nextdata
        jsr swaptx
        lda channl              ; "??" only for the keyboard
        bne :+
        lda #<qqmsg
        ldy #>qqmsg
        jsr strout
:       jsr inlinp
        jsr swaptx
        jmp @have
@nextdata:
        jsr finddata
        jmp @have2
@have:  bit inpflg
        bpl @have2
        cmp #','                ; between DATA items
        bne @have2
        jsr chrget
@have2: pla
        sta intflg
        pla
        sta valtyp
        bne @string
        jsr finsgn
        jsr chrgot
        beq @numok
        cmp #','
        beq @numok
        bit inpflg
        bmi @baddata
        lda channl
        beq :+
        ldx #ERR_FILEDATA       ; a file cannot be asked again
        jmp error
:       jsr swaptx
        lda #<redomsg
        ldy #>redomsg
        jsr strout
        lda opptr
        sta txtptr
        lda opptr+1
        sta txtptr+1
        jmp inpask              ; ask again
@baddata:
        jmp synerr
@numok: jsr skipcm
        jsr storenum
        jmp @after
@string:
        jsr chrgot
        cmp #'"'
        bne @plain
        jsr strlit
        jmp @strok
@plain: ; up to a comma, colon or the end
        lda txtptr
        sta index2
        lda txtptr+1
        sta index2+1
        ldy #0
@pl:    lda (index2),y
        beq @pe
        cmp #','
        beq @pe
        cmp #':'
        beq @pe
        iny
        bne @pl
@pe:    tya
        pha
        jsr adtxt
        pla
        jsr putnew
@strok: jsr skipcm
        lda #0                  ; (no TI$ by INPUT/READ)
        sta varnam
        jsr letstr
@after: jsr chrgot
        cmp #','
        bne @end
        jsr chrget
        jmp @var
@end:   bit inpflg
        bmi @readend
        jsr swaptx
        jsr chrgot
        php
        jsr swaptx
        plp
        beq @rts
        lda channl              ; the rest of a file's line is ignored quietly
        bne @rts
        lda #<extramsg
        ldy #>extramsg
        jmp strout
@readend:
        lda inpptr
        sta datptr
        lda inpptr+1
        sta datptr+1
@rts:   rts

; Past the comma after an item in the typed text, then back to the program text.
skipcm: jsr chrgot
        cmp #','
        bne :+
        jsr chrget
:       jmp swaptx

redomsg:
        .byte "?REDO FROM START", 13, 0
extramsg:
        .byte "?EXTRA IGNORED", 13, 0



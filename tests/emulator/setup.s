; Stores a table of (address low, address high, value) triples from $0300 until an
; address high byte of 0, then idles. The tests poke the table and the data.
table   = $0300
        .segment "CODE"
        ldx #0
next:   lda table+1,x
        beq done
        sta $03
        lda table,x
        sta $02
        lda table+2,x
        ldy #0
        sta ($02),y
        inx
        inx
        inx
        bne next
done:   jmp done

; A = sign of (FAC - the packed number at A/Y): 1, 0 or $FF; FAC is kept.
fcomp:  sta index2
        sty index2+1
        jsr pushfac
        jsr movfa
        lda index2
        ldy index2+1
        jsr movfm
        jsr fcmpaf
        sta tmp0                ; (not on the stack: pullfac takes FAC from there)
        jsr pullfac
        lda tmp0
        rts

; The serial routines' entry points at their KERNAL addresses. The drive trap serves device 8;
; for any other device this code runs and reports "device not present" (ST bit 7, carry set).
ST      = $90
        .segment "BUS"
talk:   jmp absent              ; $ED09
listen: jmp absent              ; $ED0C
absent: lda ST
        ora #$80
        sta ST
        sec
        rts
        .res $EDB9 - $ED09 - 15
second: jmp absent2             ; $EDB9
absent2: rts
        .res $EDC7 - $EDBD
tksa:   rts                     ; $EDC7
        .res $EDDD - $EDC8
ciout:  rts                     ; $EDDD
        .res $EDEF - $EDDE
untlk:  rts                     ; $EDEF
        .res $EDFE - $EDF0
unlsn:  rts                     ; $EDFE
        .res $EE13 - $EDFF
acptr:  lda ST                  ; $EE13
        ora #$02
        sta ST
        lda #0
        rts

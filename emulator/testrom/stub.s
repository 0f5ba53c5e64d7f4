; Reset stub of the test KERNAL: copies CODE to its run address and jumps to its start.
; IRQ and NMI go through RAM vectors at $0314 and $0318, as the programs set them.
        .import __CODE_LOAD__, __CODE_RUN__, __CODE_SIZE__
        .export IrqVector, NmiVector

IrqVector = $0314
NmiVector = $0318
src     = $FB
dst     = $FD

        .segment "STUB"
reset:  sei
        cld
        ldx #$FF
        txs
        lda #<__CODE_LOAD__
        sta src
        lda #>__CODE_LOAD__
        sta src+1
        lda #<__CODE_RUN__
        sta dst
        lda #>__CODE_RUN__
        sta dst+1
        ldx #>(__CODE_SIZE__ + 255)
        ldy #0
copy:   lda (src),y
        sta (dst),y
        iny
        bne copy
        inc src+1
        inc dst+1
        dex
        bne copy
        jmp __CODE_RUN__
irq:    jmp (IrqVector)
nmi:    jmp (NmiVector)

        .segment "VECTORS"
        .word nmi, reset, irq

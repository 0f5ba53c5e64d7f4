; The demo part, started with SYS 4096: the show's name in big blocks, colour bars rolling
; through the middle of the screen, eight balls swinging in formation over them, and a smooth
; scroller at the bottom. Everything runs from raster interrupts chained through the KERNAL's
; IRQ vector; each handler leaves through $EA81 (restore registers, return).
        .setcpu "6502"

SCREEN      = $0400
COLOUR      = $d800
SPRITEDATA  = $2000                 ; sprite block 128
TOPLINE     = 20
BARLINE     = 132
BARLINES    = 72
SCROLLROW   = 23
SCROLLLINE  = 50 + SCROLLROW * 8 - 4
ENDLINE     = 50 + (SCROLLROW + 1) * 8 + 2
KERNALEXIT  = $ea81

; zero page, free while BASIC is not running
phase       = $f9                   ; frame counter for the balls and colour waves
bar         = $fa                   ; where the colour bars start in their table
xscroll     = $fb                   ; the scroller's fine position, 0..7
message     = $fc                   ; pointer to the next character ($fc/$fd)
source      = $fb                   ; set-up only: copy pointers
target      = $fd
colours     = $f7
row         = $02

        .segment "CODE"
start:  sei
        lda #$7f                    ; CIA interrupts off: only the raster drives us
        sta $dc0d
        sta $dd0d
        lda $dc0d
        lda $dd0d
        lda #0
        sta $d020
        sta $d021
        jsr clearscreen
        jsr drawlogo
        jsr drawcaption
        jsr setupsprites
        lda #0
        sta phase
        sta bar
        lda #7
        sta xscroll
        lda #<text
        sta message
        lda #>text
        sta message + 1
        lda #$1b
        sta $d011
        lda #TOPLINE
        ldx #<irqtop
        ldy #>irqtop
        jsr next
        lda #1
        sta $d01a
        cli
forever:
        jmp forever

; A = raster line, X/Y = handler
next:   sta $d012
        stx $0314
        sty $0315
        lda #$ff
        sta $d019
        rts

clearscreen:
        ldx #0
@loop:  lda #$20
        sta SCREEN, x
        sta SCREEN + $100, x
        sta SCREEN + $200, x
        sta SCREEN + $2e8, x
        lda #1
        sta COLOUR, x
        sta COLOUR + $100, x
        sta COLOUR + $200, x
        sta COLOUR + $2e8, x
        inx
        bne @loop
        rts

; The logo on rows 2 to 8, each row in its own colour.
drawlogo:
        lda #<logo
        sta source
        lda #>logo
        sta source + 1
        lda #<(SCREEN + 80)
        sta target
        lda #>(SCREEN + 80)
        sta target + 1
        lda #<(COLOUR + 80)
        sta colours
        lda #>(COLOUR + 80)
        sta colours + 1
        lda #0
        sta row
@row:   ldy #39
@char:  lda (source), y
        cmp #'#'
        bne @blank
        lda #$a0                    ; a reversed space: a solid block
        bne @put
@blank: lda #$20
@put:   sta (target), y
        ldx row
        lda logocolours, x
        sta (colours), y
        dey
        bpl @char
        ldx #source
        jsr add40
        ldx #target
        jsr add40
        ldx #colours
        jsr add40
        inc row
        lda row
        cmp #7
        bne @row
        rts

add40:  clc
        lda 0, x
        adc #40
        sta 0, x
        bcc :+
        inc 1, x
:       rts

drawcaption:
        ldx #39
@loop:  lda caption, x
        jsr screencode
        sta SCREEN + 21 * 40, x
        lda #14
        sta COLOUR + 21 * 40, x
        dex
        bpl @loop
        rts

; ASCII letters to screen codes; digits, blanks and signs are the same in both.
screencode:
        cmp #$41
        bcc :+
        and #$1f
:       rts

setupsprites:
        ldx #62
@copy:  lda ball, x
        sta SPRITEDATA, x
        dex
        bpl @copy
        ldx #7
@each:  lda #SPRITEDATA / 64
        sta SCREEN + $3f8, x
        lda ballcolours, x
        sta $d027, x
        dex
        bpl @each
        lda #0
        sta $d010
        sta $d01c
        lda #$ff
        sta $d017                   ; double height
        sta $d01d                   ; double width
        sta $d015
        rts

; Line TOPLINE: move the balls, colour the scroller.
irqtop: inc phase
        ldx #7
@ball:  txa
        asl
        asl
        asl
        sta row
        asl
        adc row                     ; 24 steps of the sine between neighbours
        clc
        adc phase
        tay
        lda sine, y
        clc
        adc #36
        pha
        txa
        asl
        tay
        pla
        sta $d000, y
        txa
        asl
        asl
        asl
        asl
        asl
        sta row
        lda phase
        asl
        clc
        adc row
        adc #64
        sty row
        tay
        lda sine, y
        lsr
        lsr
        adc #112
        ldy row
        sta $d001, y
        dex
        bpl @ball
        ldx #39
@wave:  txa
        clc
        adc phase
        and #15
        tay
        lda wave, y
        sta COLOUR + SCROLLROW * 40, x
        dex
        bpl @wave
        lda #BARLINE
        ldx #<irqbars
        ldy #>irqbars
        jsr next
        jmp KERNALEXIT

; Line BARLINE: a colour per raster line, border and background alike.
irqbars:
        ldx bar
        ldy #BARLINES
@line:  lda $d012
@wait:  cmp $d012
        beq @wait
        lda bars, x
        sta $d020
        sta $d021
        inx
        txa
        and #127
        tax
        dey
        bne @line
        lda #0
        sta $d020
        sta $d021
        inc bar
        lda bar
        and #127
        sta bar
        lda #SCROLLLINE
        ldx #<irqscroll
        ldy #>irqscroll
        jsr next
        jmp KERNALEXIT

; Just above the scroller's row: shift the screen by its fine position.
irqscroll:
        lda xscroll
        ora #$08
        sta $d016
        lda #ENDLINE
        ldx #<irqend
        ldy #>irqend
        jsr next
        jmp KERNALEXIT

; Below it: back to a still screen, then move the text on for the next frame.
irqend: lda #$08
        sta $d016
        lda xscroll
        sec
        sbc #2
        bpl @fine
        and #7
        sta xscroll
        ldx #0
@shift: lda SCREEN + SCROLLROW * 40 + 1, x
        sta SCREEN + SCROLLROW * 40, x
        inx
        cpx #39
        bne @shift
        ldy #0
        lda (message), y
        bne @char
        lda #<text
        sta message
        lda #>text
        sta message + 1
        lda (message), y
@char:  jsr screencode
        sta SCREEN + SCROLLROW * 40 + 39
        inc message
        bne @done
        inc message + 1
        jmp @done
@fine:  sta xscroll
@done:  lda #TOPLINE
        ldx #<irqtop
        ldy #>irqtop
        jsr next
        jmp KERNALEXIT

        .segment "RODATA"
logocolours:
        .byte 7, 7, 8, 8, 2, 2, 9
ballcolours:
        .byte 1, 7, 13, 3, 14, 4, 10, 15
wave:   .byte 1, 1, 13, 3, 14, 4, 6, 6, 6, 4, 14, 3, 13, 1, 1, 1
bars:   .byte 9, 2, 8, 10, 7, 10, 8, 2, 0, 0, 0, 0, 0, 0, 0, 0
        .byte 6, 14, 3, 1, 3, 14, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0
        .byte 11, 12, 15, 1, 15, 12, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0
        .byte 5, 13, 7, 1, 7, 13, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0
        .byte 4, 10, 7, 1, 7, 10, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0
        .byte 2, 10, 15, 1, 15, 10, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0
        .byte 6, 4, 14, 3, 1, 3, 14, 4, 6, 0, 0, 0, 0, 0, 0, 0
        .byte 9, 8, 7, 1, 7, 8, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0
caption:
        .byte "      AN EMULATOR INSIDE A 3D SHOW      "
text:   .byte "HELLO FROM THE MONDAY MACHINE!   THIS C64 RUNS INSIDE A 3D SHOW, WITH A KERNAL, "
        .byte "A BASIC AND A DISK DRIVE MADE FOR IT FROM SCRATCH...   THE MUSIC IS COMPOSED "
        .byte "FROM A SCORE, THE MACHINES ARE BUILT FROM A DESCRIPTION, AND YOU ARE WATCHING "
        .byte "THIS PICTURE ON A MONITOR THAT DOES NOT EXIST.   PRESS RESTORE WITH RUN/STOP "
        .byte "TO GET THE READY PROMPT BACK.   GREETINGS TO EVERYONE WHO STILL LOVES THESE "
        .byte "MACHINES...                                        ", 0
; the logo, seven rows of forty: '#' is a solid block
logo:
        .byte "  #   #  ###  #   # ####   ###  #   #   "
        .byte "  ## ## #   # ##  # #   # #   # #   #   "
        .byte "  # # # #   # # # # #   # #   #  # #    "
        .byte "  # # # #   # #  ## #   # #####   #     "
        .byte "  #   # #   # #   # #   # #   #   #     "
        .byte "  #   # #   # #   # #   # #   #   #     "
        .byte "  #   #  ###  #   # ####  #   #   #     "
; one period of a sine, 0 to 200
sine:
        .byte 100,102,105,107,110,112,115,117,120,122,124,127,129,131,134,136
        .byte 138,141,143,145,147,149,151,153,156,158,160,162,163,165,167,169
        .byte 171,172,174,176,177,179,180,182,183,184,186,187,188,189,190,191
        .byte 192,193,194,195,196,196,197,198,198,199,199,199,200,200,200,200
        .byte 200,200,200,200,200,199,199,199,198,198,197,196,196,195,194,193
        .byte 192,191,190,189,188,187,186,184,183,182,180,179,177,176,174,172
        .byte 171,169,167,165,163,162,160,158,156,153,151,149,147,145,143,141
        .byte 138,136,134,131,129,127,124,122,120,117,115,112,110,107,105,102
        .byte 100,98,95,93,90,88,85,83,80,78,76,73,71,69,66,64
        .byte 62,59,57,55,53,51,49,47,44,42,40,38,37,35,33,31
        .byte 29,28,26,24,23,21,20,18,17,16,14,13,12,11,10,9
        .byte 8,7,6,5,4,4,3,2,2,1,1,1,0,0,0,0
        .byte 0,0,0,0,0,1,1,1,2,2,3,4,4,5,6,7
        .byte 8,9,10,11,12,13,14,16,17,18,20,21,23,24,26,28
        .byte 29,31,33,35,37,38,40,42,44,47,49,51,53,55,57,59
        .byte 62,64,66,69,71,73,76,78,80,83,85,88,90,93,95,98
; a ball, 24 x 21 pixels
ball:
        .byte $00,$3c,$00,$01,$ff,$80,$03,$ff,$c0
        .byte $07,$ff,$e0,$0f,$ff,$f0,$1f,$ff,$f8
        .byte $1f,$ff,$f8,$3f,$ff,$fc,$3f,$ff,$fc
        .byte $3f,$ff,$fc,$3f,$ff,$fc,$3f,$ff,$fc
        .byte $3f,$ff,$fc,$3f,$ff,$fc,$1f,$ff,$f8
        .byte $1f,$ff,$f8,$0f,$ff,$f0,$07,$ff,$e0
        .byte $03,$ff,$c0,$01,$ff,$80,$00,$3c,$00

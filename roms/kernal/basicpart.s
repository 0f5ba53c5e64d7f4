; The parts of BASIC that run on into the KERNAL ROM, as the BASIC build placed them
; (basic.bin-hi is an image of $E000-$FFFF; the areas match roms/basic/basic.cfg).
.segment "BASIC1"
        .incbin "basic.bin-hi", $E150-$E000, $E500-$E150
.segment "BASIC5"
        .incbin "basic.bin-hi", $EC90-$E000, $ED09-$EC90
.segment "BASIC2"
        .incbin "basic.bin-hi", $F5A0-$E000, $FCE2-$F5A0
.segment "BASIC3"
        .incbin "basic.bin-hi", $FD00-$E000, $FE47-$FD00
.segment "BASIC3Q"
        .incbin "basic.bin-hi", $FE76-$E000, $FEBC-$FE76
.segment "BASIC4"
        .incbin "basic.bin-hi", $FEC8-$E000, $FF48-$FEC8

; A self-checking 6502 program for the raw mode: loaded and started at $0400 in flat RAM.
; It runs every instruction in every addressing mode (index page crossings and zero-page
; wrap-around included), decimal mode, the stack, branches, jumps, BRK/RTI and the stable
; undocumented opcodes, and compares registers, flags and memory with the expected values.
; All checks passed: `JMP *` at $0403. A failed check: `JMP *` right behind it (the listing
; selfcheck.lst shows which).
        .setcpu "6502X"

FN = $80
FV = $40
FD = $08
FI = $04
FZ = $02
FC = $01

ZP    = $10             ; zero-page operand
PTRX  = $20             ; (PTRX-IX,x) points to ABS
PTRY  = $22             ; (PTRY),y points to ABS
PTRYC = $24             ; (PTRYC),y points to CROSS from the page below
ABS   = $C010           ; absolute operand
CROSS = $C102           ; reached by indexing from $C0FE: crosses a page
IX    = 4               ; X and Y during addressing-mode tests
CROSSBASE = CROSS - IX

; ---- checks ----------------------------------------------------------------------------

; Traps unless A equals `value` (the flags are lost).
.macro EXPECT_A value
        cmp #value
        beq :+
        jmp *
:
.endmacro

; Traps unless the P that PHP left on the stack equals `flags` (B and U read as 1 there).
.macro EXPECT_P flags
        pla
        cmp #((flags) | $30)
        beq :+
        jmp *
:
.endmacro

; Runs `insn` with A and P given; `get` brings the result into A; checks it and P.
; X and Y are left as the caller set them.
.macro T insn, get, a_in, p_in, r_out, p_out
        lda #p_in
        pha
        lda #a_in
        plp
        insn
        php
        get
        EXPECT_A r_out
        EXPECT_P p_out
.endmacro

; Like T for an operand in memory at `addr`: stores `m_in` there, sets X = Y = IX, runs
; `insn`, then checks the result fetched by `get`, the memory and P.
.macro TM insn, get, addr, m_in, a_in, p_in, m_out, r_out, p_out
        ldx #IX
        ldy #IX
        lda #m_in
        sta addr
        lda #p_in
        pha
        lda #a_in
        plp
        insn
        php
        get
        EXPECT_A r_out
        lda addr
        EXPECT_A m_out
        EXPECT_P p_out
.endmacro

; One macro per addressing mode (with and without a page crossing where it can happen).
.macro M_ZP op, get, m, a_in, p_in, m_out, r_out, p_out
        TM {op ZP}, get, ZP, m, a_in, p_in, m_out, r_out, p_out
.endmacro
.macro M_ZPX op, get, m, a_in, p_in, m_out, r_out, p_out
        TM {op ZP-IX,x}, get, ZP, m, a_in, p_in, m_out, r_out, p_out
.endmacro
.macro M_ZPY op, get, m, a_in, p_in, m_out, r_out, p_out
        TM {op ZP-IX,y}, get, ZP, m, a_in, p_in, m_out, r_out, p_out
.endmacro
.macro M_ABS op, get, m, a_in, p_in, m_out, r_out, p_out
        TM {op ABS}, get, ABS, m, a_in, p_in, m_out, r_out, p_out
.endmacro
.macro M_ABX op, get, m, a_in, p_in, m_out, r_out, p_out
        TM {op ABS-IX,x}, get, ABS, m, a_in, p_in, m_out, r_out, p_out
        TM {op CROSS-IX,x}, get, CROSS, m, a_in, p_in, m_out, r_out, p_out
.endmacro
.macro M_ABY op, get, m, a_in, p_in, m_out, r_out, p_out
        TM {op ABS-IX,y}, get, ABS, m, a_in, p_in, m_out, r_out, p_out
        TM {op CROSS-IX,y}, get, CROSS, m, a_in, p_in, m_out, r_out, p_out
.endmacro
.macro M_IZX op, get, m, a_in, p_in, m_out, r_out, p_out
        TM {op (PTRX-IX,x)}, get, ABS, m, a_in, p_in, m_out, r_out, p_out
.endmacro
.macro M_IZY op, get, m, a_in, p_in, m_out, r_out, p_out
        TM {op (PTRY),y}, get, ABS, m, a_in, p_in, m_out, r_out, p_out
        TM {op (PTRYC),y}, get, CROSS, m, a_in, p_in, m_out, r_out, p_out
.endmacro

; An accumulator operation in its eight modes.
.macro READ8 op, m, a_in, p_in, a_out, p_out
        T {op #m}, nop, a_in, p_in, a_out, p_out
        M_ZP op, nop, m, a_in, p_in, m, a_out, p_out
        M_ZPX op, nop, m, a_in, p_in, m, a_out, p_out
        M_ABS op, nop, m, a_in, p_in, m, a_out, p_out
        M_ABX op, nop, m, a_in, p_in, m, a_out, p_out
        M_ABY op, nop, m, a_in, p_in, m, a_out, p_out
        M_IZX op, nop, m, a_in, p_in, m, a_out, p_out
        M_IZY op, nop, m, a_in, p_in, m, a_out, p_out
.endmacro

; A read-modify-write instruction in zp, zp,X, abs, abs,X ...
.macro RMW4 op, m, a_in, p_in, m_out, a_out, p_out
        M_ZP op, nop, m, a_in, p_in, m_out, a_out, p_out
        M_ZPX op, nop, m, a_in, p_in, m_out, a_out, p_out
        M_ABS op, nop, m, a_in, p_in, m_out, a_out, p_out
        M_ABX op, nop, m, a_in, p_in, m_out, a_out, p_out
.endmacro
; ... and the undocumented ones also in abs,Y, (zp,X), (zp),Y.
.macro RMW7 op, m, a_in, p_in, m_out, a_out, p_out
        RMW4 op, m, a_in, p_in, m_out, a_out, p_out
        M_ABY op, nop, m, a_in, p_in, m_out, a_out, p_out
        M_IZX op, nop, m, a_in, p_in, m_out, a_out, p_out
        M_IZY op, nop, m, a_in, p_in, m_out, a_out, p_out
.endmacro

; A branch that must be taken / must not be taken with P = p_in.
.macro BR_TAKEN br, p_in
        lda #p_in
        pha
        plp
        br :+
        jmp *
:
.endmacro
.macro BR_NOT br, p_in
        lda #p_in
        pha
        plp
        br :+
        jmp :++
:       jmp *
:
.endmacro

; An instruction that must change nothing (the NOPs): given as bytes.
.macro T_NOP b1, b2, b3
        ldx #IX
        ldy #IX
        lda #$77
        sta ZP
        sta ABS
        lda #(FN | FV | FC)
        pha
        lda #$5A
        plp
    .ifblank b2
        .byte b1
    .elseif .blank(b3)
        .byte b1, b2
    .else
        .byte b1, b2, b3
    .endif
        php
        EXPECT_A $5A
        cpx #IX
        beq :+
        jmp *
:       cpy #IX
        beq :+
        jmp *
:       lda ZP
        EXPECT_A $77
        lda ABS
        EXPECT_A $77
        EXPECT_P (FN | FV | FC)
.endmacro

; ---- program -----------------------------------------------------------------------------

        .segment "CODE"
start:  jmp main
success:
        jmp success             ; $0403: every check passed

main:   cld
        ldx #$FF
        txs
        lda #<ABS
        sta PTRX
        lda #>ABS
        sta PTRX+1
        lda #<(ABS-IX)
        sta PTRY
        lda #>(ABS-IX)
        sta PTRY+1
        lda #<(CROSS-IX)
        sta PTRYC
        lda #>(CROSS-IX)
        sta PTRYC+1

; ---- loads and the logic operations ----
        READ8 lda, $80, $00, 0, $80, FN
        READ8 lda, $00, $55, FN, $00, FZ
        READ8 ora, $83, $50, 0, $D3, FN
        READ8 ora, $00, $00, FC, $00, FZ | FC
        READ8 and, $8F, $F0, FC, $80, FN | FC
        READ8 and, $F0, $0F, FN, $00, FZ
        READ8 eor, $7F, $FF, 0, $80, FN
        READ8 eor, $33, $33, FN, $00, FZ

        T {ldx #$91}, txa, 0, 0, $91, FN
        M_ZP ldx, txa, $00, $55, FN, $00, $00, FZ
        M_ZPY ldx, txa, $80, $55, 0, $80, $80, FN
        M_ABS ldx, txa, $01, $55, FZ, $01, $01, 0
        M_ABY ldx, txa, $FF, $55, 0, $FF, $FF, FN
        T {ldy #$00}, tya, $55, FN, $00, FZ
        M_ZP ldy, tya, $7F, $55, FN | FZ, $7F, $7F, 0
        M_ZPX ldy, tya, $80, $55, 0, $80, $80, FN
        M_ABS ldy, tya, $00, $55, FN, $00, $00, FZ
        M_ABX ldy, tya, $C3, $55, 0, $C3, $C3, FN

; ---- arithmetic ----
        READ8 adc, $50, $50, 0, $A0, FN | FV
        READ8 adc, $01, $FF, 0, $00, FZ | FC
        READ8 adc, $FF, $80, FC, $80, FN | FC
        READ8 adc, $80, $80, 0, $00, FZ | FV | FC
        READ8 sbc, $B0, $50, FC, $A0, FN | FV
        READ8 sbc, $10, $10, FC, $00, FZ | FC
        READ8 sbc, $00, $00, 0, $FF, FN
        T {.byte $EB, $10}, nop, $30, FC, $20, FC         ; SBC #imm, undocumented copy

        ; decimal mode
        READ8 adc, $01, $99, FD, $00, FD | FN | FC
        T {adc #$46}, nop, $58, FD | FC, $05, FD | FN | FV | FC
        T {adc #$34}, nop, $12, FD, $46, FD
        T {adc #$0F}, nop, $0F, FD, $14, FD
        T {adc #$00}, nop, $79, FD | FC, $80, FD | FN | FV
        T {adc #$50}, nop, $50, FD, $00, FD | FN | FV | FC
        T {adc #$80}, nop, $80, FD, $60, FD | FV | FZ | FC
        READ8 sbc, $01, $00, FD | FC, $99, FD | FN
        T {sbc #$12}, nop, $46, FD | FC, $34, FD | FC
        T {sbc #$13}, nop, $40, FD | FC, $27, FD | FC
        T {sbc #$02}, nop, $32, FD, $29, FD | FC
        T {sbc #$34}, nop, $21, FD | FC, $87, FD | FN
        T {sbc #$01}, nop, $80, FD | FC, $79, FD | FV | FC
        cld

; ---- comparisons and BIT ----
        READ8 cmp, $40, $40, 0, $40, FZ | FC
        READ8 cmp, $41, $40, FC, $40, FN
        READ8 cmp, $C0, $40, 0, $40, FN
        READ8 cmp, $40, $C0, 0, $C0, FN | FC
        ldx #IX
        T {cpx #IX}, nop, $00, 0, $00, FZ | FC
        M_ZP cpx, nop, $05, $00, FC, $05, $00, FN
        M_ABS cpx, nop, $03, $00, 0, $03, $00, FC
        ldy #IX
        T {cpy #$FF}, nop, $00, FC, $00, 0
        M_ZP cpy, nop, $04, $00, 0, $04, $00, FZ | FC
        M_ABS cpy, nop, $84, $00, FC, $84, $00, FN
        M_ZP bit, nop, $C0, $01, 0, $C0, $01, FN | FV | FZ
        M_ABS bit, nop, $41, $C1, FN | FZ, $41, $C1, FV

; ---- stores ----
        M_ZP sta, nop, $00, $5A, FN | FZ, $5A, $5A, FN | FZ
        M_ZPX sta, nop, $00, $5A, 0, $5A, $5A, 0
        M_ABS sta, nop, $00, $5A, FC, $5A, $5A, FC
        M_ABX sta, nop, $00, $5A, FV, $5A, $5A, FV
        M_ABY sta, nop, $00, $5A, FZ, $5A, $5A, FZ
        M_IZX sta, nop, $00, $5A, FN, $5A, $5A, FN
        M_IZY sta, nop, $00, $5A, 0, $5A, $5A, 0
        M_ZP stx, nop, $00, $00, FZ, IX, $00, FZ
        M_ZPY stx, nop, $00, $00, FN, IX, $00, FN
        M_ABS stx, nop, $00, $00, 0, IX, $00, 0
        M_ZP sty, nop, $00, $00, FZ, IX, $00, FZ
        M_ZPX sty, nop, $00, $00, FN, IX, $00, FN
        M_ABS sty, nop, $00, $00, 0, IX, $00, 0

; ---- read-modify-write ----
        RMW4 asl, $81, $00, 0, $02, $00, FC
        RMW4 asl, $40, $00, FC, $80, $00, FN
        RMW4 lsr, $01, $00, FN, $00, $00, FZ | FC
        RMW4 lsr, $80, $00, FC, $40, $00, 0
        RMW4 rol, $80, $00, FC, $01, $00, FC
        RMW4 rol, $40, $00, 0, $80, $00, FN
        RMW4 ror, $01, $00, FC, $80, $00, FN | FC
        RMW4 ror, $01, $00, 0, $00, $00, FZ | FC
        RMW4 inc, $FF, $00, 0, $00, $00, FZ
        RMW4 inc, $7F, $00, FZ, $80, $00, FN
        RMW4 dec, $01, $00, FN, $00, $00, FZ
        RMW4 dec, $00, $00, 0, $FF, $00, FN
        T {asl a}, nop, $81, 0, $02, FC
        T {lsr a}, nop, $01, 0, $00, FZ | FC
        T {rol a}, nop, $80, FC, $01, FC
        T {ror a}, nop, $01, FC, $80, FN | FC

; ---- register steps and transfers ----
        ldx #$FF
        T inx, txa, $00, 0, $00, FZ
        T inx, txa, $00, FZ, $01, 0
        ldx #$00
        T dex, txa, $00, 0, $FF, FN
        ldy #$7F
        T iny, tya, $00, 0, $80, FN
        ldy #$01
        T dey, tya, $00, FN, $00, FZ
        T tax, txa, $80, FZ, $80, FN
        T tay, tya, $00, FN, $00, FZ
        ldx #$81
        T txa, nop, $00, 0, $81, FN
        ldy #$00
        T tya, nop, $33, 0, $00, FZ
        ; TSX and TXS: TXS changes no flags
        tsx
        stx ZP                  ; the stack pointer, restored below
        ldx #$80
        T txs, tsx, $00, FZ, $00, FZ
        tsx
        txa
        EXPECT_A $80
        ldx ZP
        txs
        T tsx, txa, $00, 0, $FF, FN

; ---- flag instructions ----
        T clc, nop, $00, FC | FN, $00, FN
        T sec, nop, $00, 0, $00, FC
        T cli, nop, $00, FI | FC, $00, FC
        T sei, nop, $00, 0, $00, FI
        T cld, nop, $00, FD, $00, 0
        T sed, nop, $00, 0, $00, FD
        T clv, nop, $00, FV | FZ, $00, FZ
        cld

; ---- stack ----
        lda #$00
        pha
        plp
        lda #$7E
        pha
        lda #$00
        pla                     ; A = $7E, flags from it
        php
        EXPECT_A $7E
        EXPECT_P 0
        clc
        lda #$80
        pha
        pla
        php
        EXPECT_P FN
        lda #$FF                ; PLP takes every flag but B
        pha
        plp
        php
        pla
        EXPECT_A $FF
        lda #$00
        pha
        plp
        php
        pla
        EXPECT_A $30
        ; the stack pointer wraps within page 1
        tsx
        stx ZP
        ldx #$00
        txs
        lda #$A5
        pha                     ; goes to $0100, S becomes $FF
        tsx
        txa
        EXPECT_A $FF
        lda $0100
        EXPECT_A $A5
        pla                     ; from $0100 again
        EXPECT_A $A5
        tsx
        txa
        EXPECT_A $00
        ldx ZP
        txs

; ---- zero-page wrap-around ----
        lda #$3C
        sta $01
        ldx #$02
        lda $FF,x               ; $FF + 2 wraps to $01
        EXPECT_A $3C
        lda #<ABS
        sta $FF
        lda #>ABS
        sta $00
        lda #$6B
        sta ABS
        ldx #$00
        lda ($FF,x)             ; pointer high byte from $00
        EXPECT_A $6B
        ldy #$00
        lda ($FF),y
        EXPECT_A $6B
        ldx #$01
        lda ($FE,x)
        EXPECT_A $6B

; ---- branches ----
        BR_TAKEN bpl, 0
        BR_NOT bpl, FN
        BR_TAKEN bmi, FN
        BR_NOT bmi, 0
        BR_TAKEN bvc, FN | FZ | FC
        BR_NOT bvc, FV
        BR_TAKEN bvs, FV
        BR_NOT bvs, FN | FZ | FC
        BR_TAKEN bcc, FN | FV | FZ
        BR_NOT bcc, FC
        BR_TAKEN bcs, FC
        BR_NOT bcs, FN | FV | FZ
        BR_TAKEN bne, FN | FV | FC
        BR_NOT bne, FZ
        BR_TAKEN beq, FZ
        BR_NOT beq, FN | FV | FC
        ; backward
        ldx #3
:       dex
        bne :-
        txa
        EXPECT_A 0
        ; across page boundaries, forward and backward
        lda #0
        jmp brx
        .align 256
        .res $F0, $EA
brback: jmp brdone              ; $xxF0
        .res 7, $EA
brx:    beq brx2                ; $xxFA: to the next page
        jmp *
        .byte $EA
brx2:   clc                     ; $xx00
        bcc brback              ; back to the previous page
        jmp *
brdone:

; ---- jumps and subroutines ----
        lda #<jind
        sta $02FF
        lda #>jind
        sta $0200               ; JMP ($02FF) takes its high byte from $0200 ...
        lda #$FF
        sta $0300               ; ... not from $0300
        .byte $6C, $FF, $02     ; JMP ($02FF), written as bytes: the assembler warns of it
        jmp *
jind:
        lda #$00
        sta ZP
        jsr sub
jsrret: lda ZP
        EXPECT_A $99
        jmp afterjsr
sub:    tsx                     ; the return address on the stack is jsrret - 1
        lda $0101,x
        EXPECT_A <(jsrret - 1)
        lda $0102,x
        EXPECT_A >(jsrret - 1)
        lda #$99
        sta ZP
        rts
afterjsr:

; ---- BRK and RTI ----
        lda #<brkhandler
        sta $FFFE
        lda #>brkhandler
        sta $FFFF
        lda #$00
        sta ZP
        lda #(FN | FC)
        pha
        plp
        brk
        .byte $EA               ; skipped: BRK returns two bytes on
brkret: php
        lda ZP
        EXPECT_A $42
        EXPECT_P (FN | FC)      ; RTI restored P, I clear again
        jmp afterbrk
brkhandler:
        php                     ; I set now, B never in P itself
        pla
        EXPECT_A (FN | FC | FI | $30)
        tsx
        lda $0101,x             ; pushed P: B set
        EXPECT_A (FN | FC | $30)
        lda $0102,x             ; pushed PC: behind the padding byte
        EXPECT_A <(brkret)
        lda $0103,x
        EXPECT_A >(brkret)
        lda #$42
        sta ZP
        rti
afterbrk:

; ---- undocumented, stable ----
        RMW7 slo, $81, $01, 0, $02, $03, FC
        RMW7 rla, $80, $FF, FC, $01, $01, FC
        RMW7 sre, $03, $81, 0, $01, $80, FN | FC
        RMW7 rra, $02, $10, FC, $81, $91, FN
        RMW7 rra, $03, $10, 0, $01, $12, 0
        RMW7 dcp, $41, $40, 0, $40, $40, FZ | FC
        RMW7 dcp, $00, $40, FC, $FF, $40, 0
        RMW7 isc, $3F, $40, FC, $40, $00, FZ | FC
        RMW7 isc, $FF, $40, FC, $00, $40, FC
        M_ZP lax, txa, $80, $00, 0, $80, $80, FN
        M_ZPY lax, nop, $00, $55, FN, $00, $00, FZ
        M_ABS lax, txa, $41, $00, 0, $41, $41, 0
        M_ABY lax, nop, $90, $00, 0, $90, $90, FN
        M_IZX lax, txa, $11, $00, 0, $11, $11, 0
        M_IZY lax, nop, $A0, $00, 0, $A0, $A0, FN
        M_ZP sax, nop, $00, $FC, FN, IX, $FC, FN
        M_ZPY sax, nop, $00, $F3, FZ, $00, $F3, FZ
        M_ABS sax, nop, $00, $FF, 0, IX, $FF, 0
        M_IZX sax, nop, $00, $FC, FC, IX, $FC, FC
        T {anc #$80}, nop, $FF, 0, $80, FN | FC
        T {.byte $2B, $7F}, nop, $FF, FC, $7F, 0
        T {alr #$03}, nop, $FF, 0, $01, FC
        T {alr #$FE}, nop, $FF, FC, $7F, 0
        T {arr #$FF}, nop, $FF, FC, $FF, FN | FC
        T {arr #$40}, nop, $FF, 0, $20, FV
        T {arr #$C0}, nop, $FF, 0, $60, FC
        T {arr #$FF}, nop, $FF, FD | FC, $55, FD | FN | FC
        T {arr #$FF}, nop, $22, FD, $11, FD
        cld
        ldx #$3C
        T {axs #$10}, txa, $F0, 0, $20, FC
        ldx #$3C
        T {axs #$31}, txa, $F0, FC, $FF, FN
        ldx #$19
        T {axs #$0A}, txa, $FF, FD, $0F, FD | FC
        cld
        ; LAS: A, X and S all become memory AND S
        tsx
        stx ZP+1
        ldx #$F3
        txs
        lda #$3F
        sta ABS
        ldy #0
        clc
        clv
        lda #$00
        las ABS,y
        php                     ; S: $33 -> $32
        cpx #$33
        beq :+
        jmp *
:       EXPECT_A $33
        tsx
        txa
        EXPECT_A $32
        EXPECT_P 0
        ldx ZP+1
        txs

; ---- NOPs of every kind change nothing ----
        T_NOP $EA
        T_NOP $1A
        T_NOP $3A
        T_NOP $5A
        T_NOP $7A
        T_NOP $DA
        T_NOP $FA
        T_NOP $80, $01
        T_NOP $82, $01
        T_NOP $89, $01
        T_NOP $C2, $01
        T_NOP $E2, $01
        T_NOP $04, ZP
        T_NOP $44, ZP
        T_NOP $64, ZP
        T_NOP $14, ZP
        T_NOP $34, ZP
        T_NOP $54, ZP
        T_NOP $74, ZP
        T_NOP $D4, ZP
        T_NOP $F4, ZP
        T_NOP $0C, <ABS, >ABS
        T_NOP $1C, <ABS, >ABS
        T_NOP $3C, <ABS, >ABS
        T_NOP $5C, <CROSSBASE, >CROSSBASE
        T_NOP $7C, <CROSSBASE, >CROSSBASE
        T_NOP $DC, <ABS, >ABS
        T_NOP $FC, <ABS, >ABS

        jmp success

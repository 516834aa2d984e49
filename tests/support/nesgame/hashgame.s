; A small NES program for the netplay tests: every frame it reads both pads, folds the two
; input bytes into a running 32-bit hash (h = h * 33 + pads) and shows the hash and the frame
; count in hex, so one lost or reordered input word changes every later frame. The background
; colour follows pad 1, so a pressed key shows at once.

.segment "HEADER"
    .byte "NES", $1A, 1, 1, $00, $00, 0, 0, 0, 0, 0, 0, 0, 0

.segment "ZEROPAGE"
hash:   .res 4
frame:  .res 4
tmp:    .res 4
pad1:   .res 1
pad2:   .res 1
ready:  .res 1

.segment "CODE"
reset:
    sei
    cld
    ldx #$40
    stx $4017
    ldx #$FF
    txs
    inx
    stx $2000
    stx $2001
    stx $4010
@vb1:
    bit $2002
    bpl @vb1
    txa
@clear:
    sta $00, x
    sta $0200, x
    sta $0300, x
    sta $0400, x
    sta $0500, x
    sta $0600, x
    sta $0700, x
    inx
    bne @clear
@vb2:
    bit $2002
    bpl @vb2
    ; palette: background colour, then white text
    lda #$3F
    sta $2006
    lda #$00
    sta $2006
    ldx #0
@pal:
    lda palette, x
    sta $2007
    inx
    cpx #4
    bne @pal
    ; blank name table (tile $10 is empty: 3 x 256 + 192 tiles), then its attributes (palette 0)
    lda #$20
    sta $2006
    lda #$00
    sta $2006
    lda #$10
    ldy #3
    ldx #0
@nt:
    sta $2007
    inx
    bne @nt
    dey
    bne @nt
    ldx #192
@nt2:
    sta $2007
    dex
    bne @nt2
    lda #0
    ldx #64
@attr:
    sta $2007
    dex
    bne @attr
    lda #0
    sta $2005
    sta $2005
    lda #$80           ; NMI on
    sta $2000
    lda #$0A           ; background on
    sta $2001
main:
    jmp main

readpads:
    lda #1
    sta $4016
    lda #0
    sta $4016
    ldx #8
@r:
    lda $4016
    lsr a
    rol pad1
    lda $4017
    lsr a
    rol pad2
    dex
    bne @r
    rts

; h = (h << 5) + h + pad1 + pad2 * 256
step:
    ldx #3
@copy:
    lda hash, x
    sta tmp, x
    dex
    bpl @copy
    ldy #5
@shift:
    asl tmp
    rol tmp+1
    rol tmp+2
    rol tmp+3
    dey
    bne @shift
    clc
    lda tmp
    adc hash
    sta hash
    lda tmp+1
    adc hash+1
    sta hash+1
    lda tmp+2
    adc hash+2
    sta hash+2
    lda tmp+3
    adc hash+3
    sta hash+3
    clc
    lda hash
    adc pad1
    sta hash
    lda hash+1
    adc pad2
    sta hash+1
    lda hash+2
    adc #0
    sta hash+2
    lda hash+3
    adc #0
    sta hash+3
    inc frame
    bne @done
    inc frame+1
    bne @done
    inc frame+2
    bne @done
    inc frame+3
@done:
    rts

; writes the 4 bytes at (X) as 8 hex digits, high byte first
puthex:
    ldy #3
@b:
    lda 0, x
    pha
    lsr a
    lsr a
    lsr a
    lsr a
    sta $2007
    pla
    and #$0F
    sta $2007
    dex
    dey
    bpl @b
    rts

nmi:
    pha
    txa
    pha
    tya
    pha
    ; the hash at row 14, column 12; the frame count below it
    lda #$21
    sta $2006
    lda #$CC
    sta $2006
    ldx #hash+3
    jsr puthex
    lda #$22
    sta $2006
    lda #$0C
    sta $2006
    ldx #frame+3
    jsr puthex
    ; background colour from pad 1
    lda #$3F
    sta $2006
    lda #$00
    sta $2006
    lda pad1
    and #$0F
    ora #$10
    sta $2007
    lda #0
    sta $2005
    sta $2005
    lda #$80
    sta $2000
    jsr readpads
    jsr step
    pla
    tay
    pla
    tax
    pla
irq:
    rti

palette:
    .byte $0F, $30, $30, $30

.segment "VECTORS"
    .word nmi, reset, irq

; 16 hex digits, 8x8, plane 0 only; tile $10 is empty
.segment "CHARS"
.macro glyph r0, r1, r2, r3, r4, r5, r6
    .byte r0, r1, r2, r3, r4, r5, r6, 0
    .byte 0, 0, 0, 0, 0, 0, 0, 0
.endmacro
    glyph $3C, $66, $6E, $76, $66, $66, $3C  ; 0
    glyph $18, $38, $18, $18, $18, $18, $7E  ; 1
    glyph $3C, $66, $06, $0C, $30, $60, $7E  ; 2
    glyph $3C, $66, $06, $1C, $06, $66, $3C  ; 3
    glyph $0C, $1C, $3C, $6C, $7E, $0C, $0C  ; 4
    glyph $7E, $60, $7C, $06, $06, $66, $3C  ; 5
    glyph $3C, $60, $7C, $66, $66, $66, $3C  ; 6
    glyph $7E, $06, $0C, $18, $30, $30, $30  ; 7
    glyph $3C, $66, $66, $3C, $66, $66, $3C  ; 8
    glyph $3C, $66, $66, $3E, $06, $0C, $38  ; 9
    glyph $18, $3C, $66, $66, $7E, $66, $66  ; A
    glyph $7C, $66, $66, $7C, $66, $66, $7C  ; B
    glyph $3C, $66, $60, $60, $60, $66, $3C  ; C
    glyph $78, $6C, $66, $66, $66, $6C, $78  ; D
    glyph $7E, $60, $60, $7C, $60, $60, $7E  ; E
    glyph $7E, $60, $60, $7C, $60, $60, $60  ; F
    glyph 0, 0, 0, 0, 0, 0, 0                ; blank

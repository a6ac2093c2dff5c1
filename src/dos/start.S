/* The start of MERIVOL.COM. DOS enters at its first byte (offset 0x100) with CS, DS, ES and SS
   all the program's segment and SP at the top of it. Until the processor is known to be an
   80386, only 8086 instructions run: the three start checks in their order, and the refusal of
   the first that fails, written to standard output before the process ends with code 0. Then
   the C++ code runs: zeroed data, the constructors of the objects with static storage, main. */
        .code16
        .section .text.start, "ax"
        .globl merivol_start
merivol_start:
        /* DOS 2.0 or later: AH=30h gives the major version in AL, 0 on DOS 1 (and an OEM
           number and a serial number in BX and CX). */
        movw    $0x3000, %ax
        int     $0x21
        /* The refusal's number, as merivol_start_refusals lists them: 0 system, 1 memory,
           2 processor. */
        xorw    %bx, %bx
        cmpb    $2, %al
        jb      refuse
        /* The whole 64 KiB segment: offset 2 of the PSP holds the segment right after the
           memory DOS gave the program. */
        incw    %bx
        movw    2, %ax
        movw    %cs, %dx
        subw    %dx, %ax
        cmpw    $0x1000, %ax
        jb      refuse
        /* An 80386: bits 12 to 15 of FLAGS cannot be cleared on an 8086 and 8088, and bits
           12 to 14 cannot be set on an 80286 in real mode. The flags are put back after each
           try. */
        incw    %bx
        pushfw
        popw    %cx
        movw    %cx, %ax
        andw    $0x0fff, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        pushw   %cx
        popfw
        andw    $0xf000, %ax
        cmpw    $0xf000, %ax
        je      refuse
        movw    %cx, %ax
        orw     $0x7000, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        pushw   %cx
        popfw
        testw   $0x7000, %ax
        jz      refuse

        /* From here on the 80386's 32-bit registers are used: ESP must not point past the
           segment, and the stack is kept aligned to 4 bytes. */
        andw    $0xfffc, %sp
        movzwl  %sp, %esp
        cld
        movw    $merivol_bss_start, %di
        movw    $merivol_bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        movw    $merivol_init_array_start, %si
construct:
        cmpw    $merivol_init_array_end, %si
        jae     constructed
        calll   *(%si)
        addw    $4, %si
        jmp     construct
constructed:
        calll   main
        /* main ends the process itself; should it come back, it ends here with code 0. */
        movw    $0x4c00, %ax
        int     $0x21

/* Writes refusal BX to standard output, a character at a time (AH=02h, which DOS 1 has too),
   and ends the process with code 0. Each entry of the table is a 32-bit address of the text
   and its 32-bit length; the texts lie in the first 64 KiB, so the low words are enough. */
refuse:
        shlw    $1, %bx
        shlw    $1, %bx
        shlw    $1, %bx
        movw    merivol_start_refusals(%bx), %si
        movw    merivol_start_refusals+4(%bx), %cx
        jcxz    refused
write_next:
        movb    (%si), %dl
        movb    $0x02, %ah
        int     $0x21
        incw    %si
        loop    write_next
refused:
        int     $0x20

        /* The stack is never executed; the linker asks to be told. */
        .section .note.GNU-stack, "", @progbits

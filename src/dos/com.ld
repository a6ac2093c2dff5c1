/* The layout of MERIVOL.COM: DOS loads the file at offset 0x100 of one segment, after the
   program segment prefix (PSP), and starts it at its first byte. Code, constant data and data
   follow in the file; after them, in memory only, the zeroed data, the heap and the stack at
   the top of the 64 KiB segment. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(merivol_start)

/* The stack below offset 0x10000, where DOS points SP when the segment is whole (the start
   checks make sure it is). The deepest run measured under DOSBox took 906 bytes of it; the
   rest is for the BIOS, DOS and resident programs whose interrupts come while it runs. */
merivol_stack_size = 0x800;

SECTIONS
{
  /* The PSP, which holds the command tail at 0x80. */
  merivol_psp = 0;

  . = 0x100;
  .text : {
    KEEP(*(.text.start))
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    merivol_init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*) .init_array))
    merivol_init_array_end = .;
  }
  .data : { *(.data .data.*) }
  merivol_image_end = .;
  .bss (NOLOAD) : {
    merivol_bss_start = .;
    *(.bss .bss.* COMMON)
    merivol_bss_end = .;
  }
  merivol_heap_start = ALIGN(4);
  merivol_heap_end = 0x10000 - merivol_stack_size;

  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.got .got.plt) }
}

/* The most a run needs of the heap: a line of 32,750 bytes (and its block's header and
   growth), the model of a screen of 50 rows (8,000 bytes), and the rest of the run's objects,
   the open file with its read block among them. */
ASSERT(merivol_heap_end - merivol_heap_start >= 32768 + 8000 + 1024,
       "MERIVOL.COM: the code and data leave too little heap in the segment")

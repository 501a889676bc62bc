; Boot program of the blank MSX-DOS disk, at offset 0x1E of the boot sector. The disk ROM
; loads the sector to 0xC000 and calls 0xC01E. It opens MSXDOS.SYS through the disk BDOS,
; reads the whole file to 0x0100 and jumps there. When the file cannot be opened it goes
; back to the disk ROM if it was entered with A = 0, else it reports the fault, waits for a
; key and tries again.
; Assemble: pasmo msx_boot_program.asm msx_boot_program.bin (162 bytes); the bytes are kept
; in msx_boot_program.hpp.

BDOS            equ 0xF37D
ROM_RETURN      equ 0x4022
LOAD_ADDRESS    equ 0x0100
F_CONIN_NOECHO  equ 0x08
F_STROUT        equ 0x09
F_OPEN          equ 0x0F
F_SETDTA        equ 0x1A
F_RDBLK         equ 0x27

                org 0xC01E
start:          ld (entry_mode),a
retry:          ld de,fcb
                ld c,F_OPEN
                call BDOS
                or a
                jr nz,not_found
                ld de,LOAD_ADDRESS
                ld c,F_SETDTA
                call BDOS
                ; One-byte records from record 0, as many as the file has bytes.
                ld hl,1
                ld (fcb+14),hl
                dec hl
                ld (fcb+33),hl
                ld (fcb+35),hl
                ld hl,(fcb+16)
                ld de,fcb
                ld c,F_RDBLK
                call BDOS
                jp LOAD_ADDRESS

not_found:      ld a,(entry_mode)
                or a
                jp z,ROM_RETURN
                ld de,message
                ld c,F_STROUT
                call BDOS
                ld c,F_CONIN_NOECHO
                call BDOS
                jr retry

entry_mode:     db 0
message:        db "Boot error",13,10
                db "Press any key for retry",13,10,"$"
; File control block: drive 0 (the default), name and extension, then 25 bytes the BDOS fills.
fcb:            db 0,"MSXDOS  SYS"
                ds 25,0
                ds 162-($-start),0

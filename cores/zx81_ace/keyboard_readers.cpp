// Who reads the keyboard of the ZX81 and the Ace, frame by frame, told from the machine's own
// state: the ROM's key wait, a program reading the keys itself, or neither (the machine at
// work: a tape, a listing, a computation). Both ROMs also scan the keys for themselves every
// frame (the ZX81's picture routine, the Ace's frame interrupt) and test BREAK between
// statements; those reads say nothing of a program waiting for a key and are not counted.
// What the frame's scan leaves in memory (LAST_K, LASTK) is how most programs on these
// machines read their keys: a program reading it is a program reading the keyboard. A tape
// playing is a load under way, whoever reads it: a loader in RAM may read the keys beside the
// tape's bit of the same port, and a key pressed then would land in its load.
#include <array>
#include <cstdint>
#include <span>

#include "cores/zx81_ace/ace_machine.hpp"
#include "cores/zx81_ace/rom_signature.hpp"
#include "cores/zx81_ace/zx81_machine.hpp"

namespace plena::cores::zx81_ace {
namespace {

// Who reads, from what the last frame showed: the ROM's key wait (whose routine reads every
// row each frame, paced by its handshake), or the rows a program read itself (five keys a
// half-row), or neither (the machine at work). A program that handed back to the ROM in the
// frame read its rows before: whether it saw its key go down tells whose key that was. The
// keys held are the session's to tell.
void tell_reader(KeyboardFacts& keyboard, bool key_wait, std::uint8_t program_rows) {
  keyboard.rom_waits = key_wait;
  keyboard.program_read = whole_rows(program_rows, 8, 0x1F);
}

}  // namespace

KeyboardFacts Zx81Machine::keyboard_facts() const {
  // The display routine scans the keys into LAST_K (0xFFFF for none) every frame; a key
  // seen twice in a row with DEBOUNCE at 0 is handed to the key-wait loop, which sets
  // DEBOUNCE to 0xFF on taking it. DEBOUNCE stays up while a key is held and halves each
  // frame after, and a key pressed before it is back at 0 is never handed over. Anything
  // else the ROM does meanwhile (listing after ENTER) may run the same reset and lose the
  // key, so a key goes in only while the ROM sits in its loop.
  constexpr std::uint16_t debounce = 0x4027;
  KeyboardFacts keyboard;
  const bool up = read_memory(last_key) == 0xFF && read_memory(last_key + 1) == 0xFF;
  const bool settled = read_memory(debounce) == 0;
  keyboard.released = up;
  keyboard.taken = !settled;
  keyboard.ready = up && settled && key_wait_last;
  keyboard.busy = tape.playing;
  keyboard.unknown = !rom_holds(rom, 0x04CF, {0xCB, 0x46, 0x28, 0xFC});
  if (!keyboard.unknown) tell_reader(keyboard, key_wait_last, rows_read_last);
  return keyboard;
}

void Zx81Machine::note_last_key_read() {
  // The scan refreshes LAST_K only in SLOW mode, where the line generator runs beside the
  // program; in FAST mode a program reading it waits for nothing a key could change. BASIC
  // reads it through PEEK (the PC past its LD A,(BC) at 0x1AC1); the ROM's other reads are
  // its own scan and key wait. A fetch of the picture's characters runs as a NOP and reads
  // nothing.
  constexpr std::uint16_t after_peek = 0x1AC2;
  if (nmi_generator && (cpu.pc >= 0x4000 || cpu.pc == after_peek)) rows_read = 0xFF;
}

void Zx81Machine::note_keyboard_read(std::uint8_t mask) {
  // The ROM reads the keys in one routine (0x02BB to 0x02E6), called by the picture's scan
  // (back to 0x0241) and by INKEY$; the BREAK test and the tape read the port elsewhere.
  constexpr std::uint16_t cdflag = 0x403B;
  constexpr std::uint16_t picture_scan = 0x0241;
  constexpr std::uint16_t after_pause = 0x0F3D;
  constexpr std::uint16_t after_editor_wait = 0x04CF;
  const std::uint16_t pc = cpu.pc;
  if (pc >= 0x4000) {
    rows_read |= mask;  // machine code reads the port itself
    return;
  }
  if (pc < 0x02BB || pc > 0x02E6) return;
  const auto word = [this](std::uint16_t at) {
    return static_cast<std::uint16_t>(read_memory(at) | read_memory(static_cast<std::uint16_t>(at + 1)) << 8);
  };
  if (word(cpu.sp) != picture_scan) {
    // The routine reads the SHIFT row first for its other four keys and again last for SHIFT
    // alone (0x02D4, once the row select has come round): a key of that row found down only
    // by the last read is one the program never saw, as when the read straddles a frame.
    constexpr std::uint16_t last_row_read = 0x02D4;
    if (mask == 0x01 && pc >= last_row_read) return;
    rows_read |= mask;
    return;
  }
  // In SLOW mode the picture's scan runs whatever the machine does. In FAST mode the picture
  // is shown only while the editor (at its key wait) or PAUSE waits for a key, and the scan is
  // then what waits.
  if ((read_memory(cdflag) & 0x80) != 0) return;
  const std::uint16_t waiter = word(static_cast<std::uint16_t>(cpu.sp + 2));
  if (waiter == after_pause) {
    rows_read |= mask;
  } else if (waiter == after_editor_wait) {
    key_wait = true;
  }
}

KeyboardFacts AceMachine::keyboard_facts() const {
  // The frame interrupt scans the keys into LASTK (the key, 0 for none) and a countdown
  // from 0x20 beside it; the key counts once the countdown reaches 0x1E and is put into
  // the input line at once if FLAGS bit 0 says the ROM edits one. Keys come in only then.
  constexpr std::uint16_t countdown = last_key + 1;
  constexpr std::uint16_t flags = 0x3C28;
  constexpr std::uint8_t counted = 0x1E;
  KeyboardFacts keyboard;
  const bool up = read_memory(last_key) == 0;
  keyboard.released = up;
  keyboard.taken = !up && read_memory(countdown) <= counted;
  keyboard.ready = up && (read_memory(flags) & 0x01) != 0;
  keyboard.busy = tape.playing;
  keyboard.unknown = !rom_holds(rom, 0x059B, {0xCB, 0x6E, 0x28, 0xFC});
  if (!keyboard.unknown) tell_reader(keyboard, key_wait_last, rows_read_last);
  return keyboard;
}

void AceMachine::note_last_key_read() {
  // The frame interrupt refreshes LASTK only with the interrupts on. FORTH reads it through
  // C@ and @ (the PC past their reads at 0x0899 and 0x08B7); the ROM's other reads are its
  // own scan and key waits.
  const std::uint16_t pc = cpu.pc;
  if (cpu.iff1 && (pc >= rom_end || pc == after_fetch_byte || pc == after_fetch_word)) rows_read = 0xFF;
}

void AceMachine::note_keyboard_read(std::uint8_t mask) {
  // The ROM's scan (0x0336 to 0x0375) serves the frame interrupt (back to 0x0313) and INKEY;
  // the word IN reads a port at 0x0BF2. BREAK and the tape read the port elsewhere.
  constexpr std::uint16_t interrupt_scan = 0x0313;
  const std::uint16_t pc = cpu.pc;
  if (pc >= 0x2000 || (pc >= 0x0BF2 && pc <= 0x0BF4)) {
    rows_read |= mask;
  } else if (pc >= 0x0336 && pc <= 0x0375) {
    const auto caller =
        static_cast<std::uint16_t>(read_memory(cpu.sp) | read_memory(static_cast<std::uint16_t>(cpu.sp + 1)) << 8);
    if (caller != interrupt_scan) rows_read |= mask;
  }
}

}  // namespace plena::cores::zx81_ace

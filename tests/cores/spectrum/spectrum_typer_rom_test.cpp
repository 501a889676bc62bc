// The Spectrum typing machine against the real 48K ROM: a bare Z80 with 48K of RAM, the
// keyboard half-rows on port 0xFE and the frame interrupt, nothing else of the machine.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cores/spectrum/spectrum_typer.hpp"
#include "cpu/z80.hpp"
#include "defs/keyboard_layout.hpp"
#include "media/peer_tools.hpp"
#include "support/testdata.hpp"

namespace plena::cores::spectrum {
namespace {

// 312 lines of 224 T-states each.
constexpr std::uint64_t frame_tstates = 69888;
// Decimal addresses in the system variables, which start at 0x5C00 (23552): ERR_NR, for one, is 58
// bytes in.
constexpr std::uint16_t sysvar_err_nr = 23610;
constexpr std::uint16_t sysvar_flags = 23611;
constexpr std::uint16_t sysvar_err_sp = 23613;
constexpr std::uint16_t sysvar_mode = 23617;
constexpr std::uint16_t sysvar_vars = 23627;
constexpr std::uint16_t sysvar_prog = 23635;
constexpr std::uint16_t sysvar_e_line = 23641;
constexpr std::uint16_t sysvar_k_cur = 23643;
constexpr std::uint16_t sysvar_flags2 = 23658;

// The least of a 48K that its ROM needs to run its editor: no contention, no ULA, the
// keyboard matrix and the half-rows the ROM read during the frame.
struct KeyboardBus {
  std::array<std::uint8_t, 0x10000>* memory;
  std::array<std::uint8_t, 8> rows{};  // pressed keys of each half-row, bit per column
  std::uint8_t rows_read = 0;

  chips::Z80BusRead fetch_opcode(std::uint16_t address, std::uint16_t, std::uint64_t) const {
    return {(*memory)[address], 0};
  }
  chips::Z80BusRead read_memory(std::uint16_t address, std::uint64_t) const { return {(*memory)[address], 0}; }
  // Writes below 0x4000 are dropped, so the ROM image in the same array stays as loaded.
  std::uint32_t write_memory(std::uint16_t address, std::uint8_t value, std::uint64_t) const {
    if (address >= 0x4000) (*memory)[address] = value;
    return 0;
  }
  chips::Z80BusRead read_port(std::uint16_t port, std::uint64_t) {
    if ((port & 1) != 0) return {0xFF, 0};
    std::uint8_t value = 0xFF;
    for (unsigned row = 0; row < 8; ++row) {
      // Each low bit in the high byte of the port selects a half-row, and several can be read at
      // once. 0xFEFE reads only row 0; with bit 0 of that row held it gives 0xFE. A high byte of 0
      // reads all eight together.
      if ((port & (0x100u << row)) == 0) {
        value &= static_cast<std::uint8_t>(~rows[row]);
        // Gathers the rows over the whole frame: a full scan, one row at a time or all together,
        // ends as 0xFF.
        rows_read |= static_cast<std::uint8_t>(1u << row);
      }
    }
    return {value, 0};
  }
  std::uint32_t write_port(std::uint16_t, std::uint8_t, std::uint64_t) const { return 0; }
  std::uint32_t internal_cycles(std::uint16_t, std::uint32_t, std::uint64_t) const { return 0; }
  chips::Z80BusRead acknowledge_interrupt(std::uint16_t, std::uint64_t) const { return {0xFF, 0}; }
  std::uint32_t acknowledge_nmi(std::uint16_t, std::uint16_t, std::uint64_t) const { return 0; }
  std::uint32_t halt_cycle(std::uint16_t, std::uint16_t, std::uint64_t) const { return 0; }
};

class Rom48 {
 public:
  explicit Rom48(const std::vector<std::uint8_t>& rom)
      : memory_(std::make_unique<std::array<std::uint8_t, 0x10000>>()), bus_{memory_.get()}, cpu_(bus_) {
    memory_->fill(0);
    // Copies 16K at most; a shorter image leaves zeros in the rest of the ROM area.
    std::copy_n(rom.begin(), std::min<std::size_t>(rom.size(), 0x4000), memory_->begin());
  }

  // Runs at least one frame of T-states. The last instruction may pass the end, and the next frame
  // starts where the CPU stopped, so its interrupt comes those few T-states later.
  void run_frame() {
    bus_.rows_read = 0;
    const std::uint64_t start = cpu_.tstates;
    while (cpu_.tstates < start + frame_tstates) {
      // The interrupt line is up for the first 32 T-states only; left up, it would interrupt again
      // as soon as the ROM's routine enabled interrupts.
      cpu_.int_line = cpu_.tstates - start < 32;
      cpu_.step();
    }
    rows_read_last_ = bus_.rows_read;
  }

  // Replaces whatever was held: an empty combination releases every key.
  void hold(const KeyCombo& keys) {
    bus_.rows.fill(0);
    const KeyboardLayout& layout = *find_keyboard_layout("zx-spectrum");
    for (const std::string_view name : {keys.key1, keys.key2}) {
      if (name.empty()) continue;
      const auto index = find_key_index(layout, name);
      ASSERT_TRUE(index) << name;
      const LayoutKey& key = layout.keys[*index];
      bus_.rows[key.row] |= static_cast<std::uint8_t>(1u << key.column);
    }
  }

  std::uint16_t word(std::uint16_t address) const {
    return static_cast<std::uint16_t>((*memory_)[address] | (*memory_)[address + 1] << 8);
  }

  // Reads what the typer watches straight from the ROM's variables, so it must be called between
  // frames. Before the ROM has set itself up these are zeros or leftovers, and at_prompt is what
  // tells the typer to wait.
  SpectrumTyperInput typer_input() const {
    SpectrumTyperInput in;
    const auto& m = *memory_;
    in.mode = m[sysvar_mode];
    in.flags = m[sysvar_flags];
    in.flags2 = m[sysvar_flags2];
    in.err_nr = m[sysvar_err_nr];
    // The editor's error return sits where ERR_SP points while it waits at the prompt.
    in.at_prompt = rows_read_last_ == 0xFF && word(word(sysvar_err_sp)) == 0x107F;
    in.key_awaited = rom_waits_for_key(cpu_.pc, cpu_.hl, [&m](std::uint16_t address) { return m[address]; });
    std::copy_n(m.begin() + 0x5C00, in.kstate.size(), in.kstate.begin());
    const std::uint16_t e_line = word(sysvar_e_line);
    const std::uint16_t k_cur = word(sysvar_k_cur);
    in.edit_line_empty = m[e_line] == 0x0D;
    // Offset from the start of the edit line: E_LINE at 0x5CCC and K_CUR at 0x5CCF give 3. A
    // cursor before the line counts as 0, since the difference would otherwise wrap around.
    in.cursor = k_cur > e_line ? k_cur - e_line : 0;
    // The line ends at its ENTER code. The address is kept in 32 bits and stops at 0xFFFF, so
    // memory without an ENTER can't make the search run off the array.
    std::uint32_t end = e_line;
    while (end < 0xFFFF && m[end] != 0x0D) ++end;
    in.line_length = end - e_line;
    return in;
  }

  std::vector<std::uint8_t> program() const {
    const std::uint16_t prog = word(sysvar_prog);
    const std::uint16_t vars = word(sysvar_vars);
    // The pointers can be out of order while the ROM has not set them yet; a reversed range must
    // not reach the vector.
    if (vars < prog) return {};
    return {memory_->begin() + prog, memory_->begin() + vars};
  }

 private:
  // Declared in the order they depend on each other: the bus points into the memory and the CPU is
  // built on the bus.
  std::unique_ptr<std::array<std::uint8_t, 0x10000>> memory_;
  KeyboardBus bus_;
  chips::Z80<KeyboardBus> cpu_;
  std::uint8_t rows_read_last_ = 0;
};

std::vector<TokenCell> cells(std::initializer_list<TokenCell> head, std::string_view text) {
  std::vector<TokenCell> out(head);
  for (const char c : text) out.push_back(TokenCell{static_cast<std::uint8_t>(c), token_character});
  return out;
}

constexpr TokenCell keyword(std::uint8_t code) { return TokenCell{code, token_keyword}; }

// 10 PRINT "A", then line 15 the ROM refuses (PRINT followed by a closing bracket), then 20 GO TO 10.
std::vector<TypedLine> job(bool with_bad_line) {
  std::vector<TypedLine> lines;
  lines.push_back(TypedLine{1, 10, true, cells({keyword(0xF5)}, "\"A\"")});
  if (with_bad_line) lines.push_back(TypedLine{2, 15, true, cells({keyword(0xF5)}, ")")});
  lines.push_back(TypedLine{3, 20, true, cells({keyword(0xEC)}, "10")});
  return lines;
}

struct TypedRun {
  std::vector<std::uint8_t> program;
  TypingStatus status;
  bool finished = false;
};

TypedRun type_into_rom(const std::vector<std::uint8_t>& rom, std::vector<TypedLine> lines, TypingErrorAction on_error) {
  Rom48 machine(rom);
  SpectrumTyper typer;
  TypingStatus start;
  // The count must be taken before the lines are moved into the typer.
  start.lines_total = lines.size();
  typer.reset(std::move(lines), false, on_error, start);
  // Far more frames than the job needs: boot, start-up wait, some 15 presses a line.
  for (int frame = 0; frame < 6000 && typer.active(); ++frame) {
    // The typer decides from the machine as the last frame left it, and its keys stay down for the
    // whole frame that follows.
    machine.hold(typer.step(machine.typer_input()));
    machine.run_frame();
  }
  // The typer still active here means the frames ran out, so finished tells a stuck job from one
  // that ended.
  return {machine.program(), typer.status(), !typer.active()};
}

std::vector<std::uint8_t> zmakebas_program(const std::string& zmakebas, std::string_view text) {
  plena::test::TempDir dir;
  const auto source = dir.write("programa.bas", text);
  const auto raw = dir / "programa.bin";
  // With -r the tool writes the bare program, without a tape header, so it compares directly with
  // the bytes between PROG and VARS. An empty result stands for a failed run.
  if (plena::test::run_executable(zmakebas, {"-r", "-o", raw.string(), source.string()}).code != 0) return {};
  return plena::test::read_bytes(raw);
}

class SpectrumTyperRom : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto path = plena::test::testdata_file("roms/spectrum.rom");
    if (!path) PLENA_SKIP_ABSENT() << "test data absent: roms/spectrum.rom";
    const auto tool = plena::test::find_tool("zmakebas");
    if (!tool) PLENA_SKIP_ABSENT() << "tool absent: zmakebas";
    rom_ = plena::test::read_bytes(*path);
    expected_ = zmakebas_program(*tool, "10 PRINT \"A\"\n20 GO TO 10\n");
    ASSERT_FALSE(expected_.empty());
  }

  std::vector<std::uint8_t> rom_;
  std::vector<std::uint8_t> expected_;
};

TEST_F(SpectrumTyperRom, TypedLinesBuildTheProgramZmakebasMakes) {
  const TypedRun run = type_into_rom(rom_, job(false), TypingErrorAction::skip);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status.outcome, TypingOutcome::done);
  EXPECT_EQ(run.status.lines_done, 2u);
  EXPECT_TRUE(run.status.issues.empty());
  EXPECT_EQ(run.program, expected_);
}

TEST_F(SpectrumTyperRom, ALineTheRomRefusesIsErasedAndSkipped) {
  const TypedRun run = type_into_rom(rom_, job(true), TypingErrorAction::skip);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status.outcome, TypingOutcome::done);
  // The refused line counts as done when it is skipped: 3 here, against 2 lines in the program.
  EXPECT_EQ(run.status.lines_done, 3u);
  ASSERT_EQ(run.status.issues.size(), 1u);
  EXPECT_EQ(run.status.issues[0], (TypingIssue{2, TypingIssueCode::syntax, ""}));
  EXPECT_EQ(run.program, expected_);
}

TEST_F(SpectrumTyperRom, ALineTheRomRefusesStopsTheJobWhenAskedTo) {
  const TypedRun run = type_into_rom(rom_, job(true), TypingErrorAction::stop);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.status.outcome, TypingOutcome::stopped);
  EXPECT_EQ(run.status.lines_done, 1u);
  ASSERT_EQ(run.status.issues.size(), 1u);
  EXPECT_EQ(run.status.issues[0], (TypingIssue{2, TypingIssueCode::syntax, ""}));
  // Only the line before the refused one made it into the program.
  const std::vector<std::uint8_t> first_line(expected_.begin(), expected_.begin() + 9);
  EXPECT_EQ(run.program, first_line);
}

}  // namespace
}  // namespace plena::cores::spectrum

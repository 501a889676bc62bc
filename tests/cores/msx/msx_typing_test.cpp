// Texts of many lines typed into C-BIOS machines (Debian's cbios package) through the
// core's type_text, as -ab and the window's paste give them. The cartridge stores what
// CHGET hands it and, like a disk command, works with the interrupts off for two seconds
// after each line: every key waits for the BIOS keyboard interrupt to take it, so nothing
// typed meanwhile is lost. Skipped without cbios.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "cbios_machines.hpp"
#include "core_fixture.hpp"
#include "key_echo.hpp"
#include "support/testdata.hpp"

namespace plena::cores::msx {
namespace {

using plena::test::CoreInstance;
using plena::test::RecordingHost;
using test::api;
using test::Cbios;
using test::machine_of;

constexpr std::uint16_t stored_text = 0xC000;

// Stores each character CHGET gives from 0xC000 on, a 0 after it; after a carriage return
// it turns a loop `turns` times 65536 times (four: two seconds), with the interrupts off
// or on.
//   ld hl,0xC000 / ld (hl),0 / next: call 0x009F / ld (hl),a / inc hl / ld (hl),0 /
//   cp 0x0D / jr nz,next / di / ld b,4 / outer: ld de,0 / inner: dec de / ld a,d / or e /
//   jr nz,inner / djnz outer / ei / jr next
std::vector<std::uint8_t> storing_cartridge(bool interrupts_off = true, std::uint8_t turns = 4) {
  std::vector<std::uint8_t> rom = {0x41, 0x42, 0x10, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                   0x00, 0x00, 0x00, 0x00, 0x21, 0x00, 0xC0, 0x36, 0x00, 0xCD, 0x9F, 0x00,
                                   0x77, 0x23, 0x36, 0x00, 0xFE, 0x0D, 0x20, 0xF5, 0xF3, 0x06, 0x04, 0x11,
                                   0x00, 0x00, 0x1B, 0x7A, 0xB3, 0x20, 0xFB, 0x10, 0xF6, 0xFB, 0x18, 0xE5};
  rom[0x20] = interrupts_off ? 0xF3 : 0x00;  // di, or nop
  rom[0x22] = turns;
  rom.resize(0x4000, 0xFF);
  return rom;
}

struct Machine {
  Cbios kind;
  const char* model;
  const char* keyboard;
  const char* main_rom;  // the C-BIOS for that keyboard, in place of the international one
};

// The suite's C-BIOS machines, each with the keyboard its C-BIOS reads.
const std::vector<Machine> machines = {{Cbios::msx1, "msx-cf3000", "msx-jp", "cbios_main_msx1_jp.rom"},
                                       {Cbios::msx1, "msx-cf3000", "msx-int", nullptr},
                                       {Cbios::msx2, "msx-nms8250", "msx-int", nullptr}};

// What CHGET handed the cartridge after `text` was typed, each ENTER as a carriage return;
// fails when the typing never ends.
struct Typed {
  bool cbios = true;
  std::string stored;
};

Typed type_into(const Machine& machine, const std::string& text,
                const std::vector<std::uint8_t>& cartridge = storing_cartridge()) {
  RecordingHost host;
  if (!test::add_cbios(host, machine.kind)) return {false, {}};
  nlohmann::json definition = test::cbios_definition(machine.kind);
  definition["input"]["keyboard"] = machine.keyboard;
  if (machine.main_rom != nullptr) {
    const std::string name = test::cbios_roms(machine.kind).front();
    if (!host.add_rom_file(test::cbios_folder / machine.main_rom)) return {false, {}};
    host.roms[name] = host.roms[machine.main_rom];
  }
  CoreInstance core(api(), machine.model, host, definition);
  EXPECT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
  EXPECT_EQ(core.load("guarda.rom", cartridge), PLENA_STATUS_OK) << core.error();
  EXPECT_EQ(api().type_text(core.get(), text.c_str()), PLENA_STATUS_OK) << core.error();
  // The typing's own end is the signal; the bound only keeps a broken run from going on.
  const std::size_t bound = 2000 + text.size() * 40;
  for (std::size_t frame = 0; frame < bound && core.text(api().typing_status).find("\"running\"") != std::string::npos;
       ++frame) {
    core.run_frames(1);
  }
  EXPECT_NE(core.text(api().typing_status).find("\"done\""), std::string::npos) << "the typing never ended";
  // The last line's ENTER is taken before the cartridge stores it.
  core.run_frames(10);
  Typed typed;
  const MsxMachine& m = *machine_of(core.get()).machine;
  for (std::uint16_t address = stored_text; address < 0xE000 && m.peek(address) != 0; ++address) {
    typed.stored += static_cast<char>(m.peek(address));
  }
  return typed;
}

std::string as_stored(std::string text) {
  for (char& c : text) {
    if (c == '\n') c = '\r';
  }
  return text;
}

TEST(MsxTyping, ManyLinesArriveWholeWithTheInterruptsOffAfterEach) {
  std::string numbered;
  for (int line = 1; line <= 15; ++line) {
    numbered += std::to_string(10 * line) + " PRINT \"" + static_cast<char>('A' + line) +
                static_cast<char>('a' + line) + "\";" + std::to_string(line) + "\n";
  }
  numbered += "RUN\n";
  const std::vector<std::string> texts = {
      numbered,
      // Keys typed twice in a row and every symbol of both layouts.
      "1000222 aabb\n!@#$%^&*()_+\n{}|:\"~<>?\n-=\\[];'`,./\n",
      // The editing keys, named by the codes the BIOS gives for them.
      "ab\bc\x1d\x1c\x1e\x1f\bd\n",
  };
  for (const Machine& machine : machines) {
    for (const std::string& text : texts) {
      SCOPED_TRACE(std::string(machine.model) + " " + machine.keyboard + ": " + text);
      const Typed typed = type_into(machine, text);
      if (!typed.cbios) PLENA_SKIP_ABSENT() << "cbios is not installed";
      EXPECT_EQ(typed.stored, as_stored(text));
    }
  }
}

// A program at work with the interrupts on (nine seconds after the first line) leaves the
// BIOS filing keys: each key waits for the buffer to be empty, so a line longer than the
// buffer's 39 characters is not cut.
TEST(MsxTyping, ALongLineWaitsForTheProgramToEmptyTheKeyBuffer) {
  const std::string text = "go\n" + std::string(30, 'a') + std::string(30, 'B') + "0123456789\n";
  const Typed typed = type_into(machines[1], text, storing_cartridge(false, 16));
  if (!typed.cbios) PLENA_SKIP_ABSENT() << "cbios is not installed";
  EXPECT_EQ(typed.stored, as_stored(text));
}

// Random numbered lines of every typable character arrive as typed. A failure names its
// seed and text.
TEST(MsxTyping, RandomTextsAreStoredAsTyped) {
  constexpr std::string_view characters = "abcxyzABCXYZ0189 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
  for (const std::uint32_t seed : test::typing_seeds()) {
    std::mt19937 random(seed);
    const Machine& machine = machines[random() % machines.size()];
    std::string text;
    for (std::size_t line = 1, count = 4 + random() % 8; line <= count; ++line) {
      text += std::to_string(10 * line) + " PRINT \"";
      for (std::size_t n = 1 + random() % 20; n > 0; --n) text += characters[random() % characters.size()];
      text += "\"\n";
    }
    SCOPED_TRACE(std::string(machine.model) + " " + machine.keyboard + " seed " + std::to_string(seed) + ": " + text);
    const Typed typed = type_into(machine, text);
    if (!typed.cbios) PLENA_SKIP_ABSENT() << "cbios is not installed";
    EXPECT_EQ(typed.stored, as_stored(text));
  }
}

// A cartridge that turns the interrupts off for good and reads no key leaves a text waiting,
// as on the other families: a C-BIOS is a BIOS whose keyboard is known, so frames where
// nothing read are no frames to type by counts. The status says the machine never came to
// its prompt.
TEST(MsxTyping, AMachineThatReadsNoKeyLeavesTheTextWaiting) {
  RecordingHost host;
  if (!test::add_cbios(host, Cbios::msx1)) PLENA_SKIP_ABSENT() << "cbios is not installed";
  CoreInstance core(api(), "msx-cf3000", host, test::cbios_definition(Cbios::msx1));
  ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
  // di / jr $
  std::vector<std::uint8_t> cartridge = {0x41, 0x42, 0x10, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF3, 0x18, 0xFE};
  cartridge.resize(0x4000, 0xFF);
  ASSERT_EQ(core.load("juego.rom", cartridge), PLENA_STATUS_OK) << core.error();
  ASSERT_EQ(api().type_text(core.get(), "run\n"), PLENA_STATUS_OK) << core.error();
  core.run_frames(2000);
  const std::string status = core.text(api().typing_status);
  EXPECT_NE(status.find("\"running\""), std::string::npos) << status;
  EXPECT_NE(status.find("not_at_prompt"), std::string::npos) << status;
  const std::array<std::uint8_t, 16> none{};
  EXPECT_EQ(machine_of(core.get()).machine->rows, none) << "no key went down";
}

}  // namespace
}  // namespace plena::cores::msx

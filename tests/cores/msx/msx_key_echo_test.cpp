// Texts typed through the core's type_text into cartridges that read the keyboard rows
// themselves, on every shipped model with C-BIOS (Debian's cbios package) standing in for
// its ROMs: nothing takes keys from the BIOS's buffer, so each key is pressed as a person
// would, held until the rows were read and let go as long. Skipped without cbios or pasmo.
#include <gtest/gtest.h>

#include <string>

#include "cbios_machines.hpp"
#include "core_fixture.hpp"
#include "key_echo.hpp"
#include "support/testdata.hpp"

namespace plena::cores::msx {
namespace {

using plena::test::CoreInstance;
using plena::test::RecordingHost;
using test::api;
using test::machine_of;
using test::RowReading;

// What the cartridge echoed once the typing of `text` ended; the failure says why it did
// not end.
std::string echoed(const char* model, RowReading reading, const std::string& text) {
  RecordingHost host;
  const nlohmann::json& definition = plena::test::shipped_definition(model);
  if (!test::add_cbios_stand_ins(host, definition)) {
    ADD_FAILURE() << "cbios is not installed";
    return {};
  }
  const auto cartridge = test::echo_cartridge(model, reading);
  if (!cartridge) {
    ADD_FAILURE() << cartridge.error();
    return {};
  }
  CoreInstance core(api(), model, host, definition);
  EXPECT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
  EXPECT_EQ(core.load("eco.rom", *cartridge), PLENA_STATUS_OK) << core.error();
  EXPECT_EQ(api().type_text(core.get(), text.c_str()), PLENA_STATUS_OK) << core.error();
  // The typing's own end is the signal; the bound only keeps a broken run from going on.
  const std::size_t bound = 2000 + text.size() * 40;
  for (std::size_t frame = 0; frame < bound && core.text(api().typing_status).find("\"running\"") != std::string::npos;
       ++frame) {
    core.run_frames(1);
  }
  EXPECT_NE(core.text(api().typing_status).find("\"done\""), std::string::npos)
      << "the typing never ended, reader " << static_cast<int>(machine_of(core.get()).typist.reader());
  core.run_frames(5);
  const MsxMachine& m = *machine_of(core.get()).machine;
  return test::echoed_in([&](std::uint16_t address) { return m.peek(address); });
}

bool cbios_and_pasmo() {
  return std::filesystem::exists(test::cbios_folder / "cbios_main_msx1.rom") &&
         plena::test::assemble_z80("  nop\n").has_value();
}

// Each seed picks a model and a way of reading the rows; a failure names all three.
TEST(MsxKeyEcho, GeneratedTextsReachACartridgeReadingTheRowsItself) {
  if (!cbios_and_pasmo()) PLENA_SKIP_ABSENT() << "cbios or pasmo is not installed";
  for (const std::uint32_t seed : test::typing_seeds()) {
    const test::EchoRun run = test::echo_run(seed);
    SCOPED_TRACE(run.name);
    EXPECT_EQ(echoed(run.model, run.reading, run.text), test::as_echoed(run.text));
  }
}

// Every model and every way of reading, with keys typed twice running and SHIFT changing
// between letters of one key.
TEST(MsxKeyEcho, EveryModelEchoesWhatWasTypedEveryWay) {
  if (!cbios_and_pasmo()) PLENA_SKIP_ABSENT() << "cbios or pasmo is not installed";
  const std::string text = "aaAa 11!!\nZz?/ \"@'\n";
  for (const char* model : test::msx_models) {
    for (const RowReading reading : {RowReading::ppi_interrupts_off, RowReading::snsmat_interrupts_on,
                                     RowReading::ppi_shift_first, RowReading::bios_chget}) {
      SCOPED_TRACE(fmt::format("{}, {}", model, test::reading_name(reading)));
      EXPECT_EQ(echoed(model, reading, text), test::as_echoed(text));
    }
  }
}

}  // namespace
}  // namespace plena::cores::msx

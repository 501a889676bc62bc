// The media units of the Spectrum core through its operation table.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cores/spectrum/spectrum_host.hpp"

namespace plena::cores::spectrum {
namespace {

using test::SpectrumCore;
using test::SpectrumHost;
using Bytes = std::vector<std::uint8_t>;

// Exercises tape, disk and cartridge units through the core's operation table, checking status
// codes, Spanish error texts and the unit list. Each test builds a Machine for one model id, whose
// constructor reports a failed open with the entry's last error. Media go in by file name, bytes
// and unit number, and that number is the unit's index in the list, with the tape at 0 on the
// models that load one here. tap_block and header build the tape image that the block and seek
// test reads back.
struct Machine : test::SyntheticMachine {
  explicit Machine(const char* id) : SyntheticMachine(id) {
    EXPECT_EQ(core->status(), PLENA_STATUS_OK) << plena_core_entry_spectrum()->last_error(nullptr);
  }
};

// A .tap block: length, flag, bytes, checksum.
void tap_block(Bytes& tap, std::uint8_t flag, const Bytes& data) {
  // The stored length also counts the flag and the checksum, so a 17-byte header is written as 19:
  // bytes 0x13, 0x00, low byte first.
  const std::size_t length = data.size() + 2;
  tap.push_back(static_cast<std::uint8_t>(length));
  tap.push_back(static_cast<std::uint8_t>(length >> 8));
  // The checksum is the XOR of the flag and the data. For flag 0xFF and data 1, 2 it goes 0xFF,
  // 0xFE, 0xFC.
  std::uint8_t sum = flag;
  tap.push_back(flag);
  for (std::uint8_t b : data) {
    tap.push_back(b);
    sum ^= b;
  }
  tap.push_back(sum);
}

// Builds the 17 bytes of a tape header: type, ten name characters and three 16-bit values, low
// byte first. A longer name is cut at ten and a shorter one is padded with spaces.
Bytes header(std::string_view name) {
  Bytes h{0};  // a program
  for (std::size_t i = 0; i < 10; ++i) h.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : ' ');
  h.insert(h.end(), {4, 0, 10, 0, 4, 0});
  return h;
}

std::vector<std::string> labels(const std::vector<plena_media_unit>& units) {
  std::vector<std::string> out;
  for (const auto& unit : units) out.emplace_back(unit.label);
  return out;
}

TEST(SpectrumMediaUnits, UnitListsByMachine) {
  Machine m48("zx-spectrum-48k");
  EXPECT_EQ(labels(m48.core->units()), (std::vector<std::string>{"Cinta", "Cartucho"}));
  // The count goes in as the room available and comes back as the number of units, so room for one
  // on a two-unit machine fails and reports 2.
  std::array<plena_media_unit, 1> one{};
  std::uint32_t count = 1;
  EXPECT_EQ(m48.api().media_list(m48.get(), one.data(), &count), PLENA_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(m48.core->error(), "media_list: hace falta lugar para 2 elementos");
  Machine pentagon("pentagon-128k");
  EXPECT_EQ(labels(pentagon.core->units()), (std::vector<std::string>{"Cinta", "Disco A", "Disco B"}));
  Machine plus3("zx-spectrum-plus3");
  const auto units = plus3.core->units();
  // Stops the test before units[1] is read from a list that is too short.
  ASSERT_GE(units.size(), 2u);
  EXPECT_EQ(std::string(units[1].label), "Disco A");
}

TEST(SpectrumMediaUnits, BlankMedia) {
  Machine pentagon("pentagon-128k");
  // A name with no bytes asks for a blank medium, and the extension picks its format. Unit 1 is
  // "Disco A" here.
  ASSERT_EQ(pentagon.core->load("nuevo.trd", {}, PLENA_MEDIA_NONE, 1), PLENA_STATUS_OK) << pentagon.core->error();
  std::size_t size = 0;
  // A null buffer asks only for the size: 80 tracks x 2 sides x 16 sectors x 256 bytes = 655360.
  // The query must leave the modified mark alone; the save that copies the bytes clears it.
  EXPECT_EQ(pentagon.api().media_save(pentagon.get(), 1, nullptr, &size), PLENA_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 655360u);
  EXPECT_EQ(pentagon.core->units()[1].modified, 1);
  Bytes saved(size);
  ASSERT_EQ(pentagon.api().media_save(pentagon.get(), 1, saved.data(), &size), PLENA_STATUS_OK);
  EXPECT_EQ(pentagon.core->units()[1].modified, 0) << "a saved disk is no longer modified";
  EXPECT_EQ(pentagon.core->load("nuevo.scl", {}, PLENA_MEDIA_NONE, 2), PLENA_STATUS_MEDIA_UNSUPPORTED);
  EXPECT_EQ(pentagon.core->error(), "disco nuevo: no se puede crear un disco .scl");

  Machine plus3("zx-spectrum-plus3");
  ASSERT_EQ(plus3.core->load("nuevo.dsk", {}, PLENA_MEDIA_NONE, 1), PLENA_STATUS_OK) << plus3.core->error();
  const auto units = plus3.core->units();
  EXPECT_EQ(units[1].modified, 1);
  EXPECT_EQ(units[1].sides, 1u);
  plena_media_position position{};
  ASSERT_EQ(plus3.api().media_position(plus3.get(), 1, &position), PLENA_STATUS_OK);
  EXPECT_EQ(position.length, 40u);

  Machine m48("zx-spectrum-48k");
  // The tape unit can start a blank .tzx but not a .csw, and the refusal names the extension.
  ASSERT_EQ(m48.core->load("nueva.tzx", {}, PLENA_MEDIA_NONE, 0), PLENA_STATUS_OK);
  EXPECT_EQ(m48.core->units()[0].loaded, 1);
  EXPECT_EQ(m48.core->load("nueva.csw", {}, PLENA_MEDIA_NONE, 0), PLENA_STATUS_MEDIA_UNSUPPORTED);
  EXPECT_EQ(m48.core->error(), "cinta nueva: formato .csw desconocido");
  EXPECT_EQ(m48.core->load("nuevo.rom", {}, PLENA_MEDIA_NONE, 1), PLENA_STATUS_MEDIA_UNSUPPORTED);
  EXPECT_EQ(m48.core->error(), "no hay cartuchos en blanco");
}

TEST(SpectrumMediaUnits, TapeBlocksAndSeeking) {
  Machine m48("zx-spectrum-48k");
  Bytes tap;
  tap_block(tap, 0x00, header("juego"));
  tap_block(tap, 0xFF, Bytes{1, 2});
  // Code 0x60 is the pound sign in the Spectrum character set, so the name must come back as
  // U+00A3. The literal is split because "b" is a hex digit and would otherwise join the \x60
  // escape.
  tap_block(tap, 0x00,
            header("a\x60"
                   "b"));
  ASSERT_EQ(m48.core->load("juego.tap", tap, PLENA_MEDIA_NONE, 0), PLENA_STATUS_OK) << m48.core->error();
  // media_blocks also needs a unit number, which the callback's parameters do not carry, so the
  // lambda fixes it at 0, the tape.
  const auto json = nlohmann::json::parse(m48.core->text([](plena_instance* i, char* b, std::size_t* n) {
    return plena_core_entry_spectrum()->media_blocks(i, 0, b, n);
  }));
  ASSERT_EQ(json.size(), 3u);
  EXPECT_EQ(json[0]["kind"], "header");
  EXPECT_EQ(json[0]["name"], "juego");
  EXPECT_EQ(json[0]["header_type"], 0);
  EXPECT_EQ(json[1]["kind"], "data");
  EXPECT_EQ(json[2]["name"], "a\u00A3b");
  EXPECT_EQ(json[0].dump().find("{\"bytes\":"), 0u) << "members in key order";

  // Blocks count from 0 here, so 2 is the last of three and 3 is the first one refused. The error
  // text counts from 1 and calls that one block 4.
  EXPECT_EQ(m48.api().media_seek(m48.get(), 0, 2), PLENA_STATUS_OK);
  plena_media_position position{};
  ASSERT_EQ(m48.api().media_position(m48.get(), 0, &position), PLENA_STATUS_OK);
  EXPECT_EQ(position.position, 2u);
  EXPECT_EQ(position.length, 3u);
  EXPECT_EQ(m48.api().media_seek(m48.get(), 0, 3), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(m48.core->error(), "media_seek: la cinta no tiene el bloque 4");
  // Unit 1 exists but is the cartridge slot, so the order is unsupported. Unit 5 does not exist,
  // which makes it an invalid argument instead.
  EXPECT_EQ(m48.api().media_seek(m48.get(), 1, 0), PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(m48.core->error(), "media_seek: esa unidad no es una cinta");
  EXPECT_EQ(m48.api().media_seek(m48.get(), 5, 0), PLENA_STATUS_INVALID_ARGUMENT);
}

TEST(SpectrumMediaUnits, ControlOrders) {
  Machine pentagon("pentagon-128k");
  ASSERT_EQ(pentagon.core->load("nuevo.trd", {}, PLENA_MEDIA_NONE, 1), PLENA_STATUS_OK);
  // Turning over is a toggle: the first order shows side B and the second returns to side A.
  EXPECT_EQ(pentagon.api().media_control(pentagon.get(), 1, PLENA_MEDIA_TURN_OVER), PLENA_STATUS_OK);
  EXPECT_EQ(pentagon.core->units()[1].side_b, 1u);
  EXPECT_EQ(pentagon.api().media_control(pentagon.get(), 1, PLENA_MEDIA_TURN_OVER), PLENA_STATUS_OK);
  EXPECT_EQ(pentagon.core->units()[1].side_b, 0u);
  EXPECT_EQ(pentagon.api().media_control(pentagon.get(), 1, PLENA_MEDIA_PROTECT_ON), PLENA_STATUS_OK);
  EXPECT_EQ(pentagon.core->units()[1].write_protected, 1);
  EXPECT_EQ(pentagon.api().media_control(pentagon.get(), 1, PLENA_MEDIA_PROTECT_OFF), PLENA_STATUS_OK);
  EXPECT_EQ(pentagon.core->units()[1].write_protected, 0);
  // Drive B is empty at this point, yet the error is about the kind of unit and not about a
  // missing disk.
  EXPECT_EQ(pentagon.api().media_control(pentagon.get(), 2, PLENA_MEDIA_PLAY), PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(pentagon.core->error(), "media_control: la unidad de disco no tiene reproductor");
  EXPECT_EQ(pentagon.api().media_control(pentagon.get(), 0, PLENA_MEDIA_TURN_OVER), PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(pentagon.core->error(), "media_control: una cinta no se da vuelta");
  // The blank disk was never saved, and ejecting it still succeeds. The unit stays in the list
  // with loaded at 0 and a null medium.
  EXPECT_EQ(pentagon.api().media_eject(pentagon.get(), 1), PLENA_STATUS_OK);
  EXPECT_EQ(pentagon.core->units()[1].loaded, 0);
  EXPECT_EQ(pentagon.core->units()[1].medium, nullptr);
  std::size_t size = 0;
  EXPECT_EQ(pentagon.api().media_save(pentagon.get(), 1, nullptr, &size), PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(pentagon.core->error(), "media_save: esa unidad no tiene un disco");
}

// A number that names no unit is an invalid argument for every operation, media_save
// included; the cartridge slot is there but holds nothing to save, and has no position.
TEST(SpectrumMediaUnits, NumbersBeyondTheUnits) {
  Machine m48("zx-spectrum-48k");
  std::size_t size = 0;
  // The 48K has units 0 and 1, so 2 is the first number past the end.
  EXPECT_EQ(m48.api().media_save(m48.get(), 2, nullptr, &size), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(m48.core->error(), "media_save: esa unidad no existe");
  EXPECT_EQ(m48.api().media_save(m48.get(), 1, nullptr, &size), PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(m48.core->error(), "media_save: esa unidad no tiene un disco");
  // Starts from ones so that the zero length below can only have been written by the call.
  plena_media_position position{1, 1, 1};
  EXPECT_EQ(m48.api().media_position(m48.get(), 1, &position), PLENA_STATUS_OK);
  EXPECT_EQ(position.length, 0u);
  EXPECT_EQ(m48.api().media_position(m48.get(), 2, &position), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(m48.core->error(), "media_position: esa unidad no existe");
}

}  // namespace
}  // namespace plena::cores::spectrum

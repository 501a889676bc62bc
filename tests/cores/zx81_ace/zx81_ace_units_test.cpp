// The tape unit, input devices, options and memory access of both models through the
// operation table, over stand-in ROMs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ace_test_machine.hpp"
#include "cores/zx81_ace/zx81_ace_core.hpp"
#include "cores/zx81_ace/zx81_ace_core_machine.hpp"
#include "cores/zx81_ace/zx81_ace_family.hpp"
#include "media/peer_tools.hpp"
#include "media/tzx_builder.hpp"
#include "media/tzx_file.hpp"
#include "support/temp_dir.hpp"

namespace plena::cores::zx81_ace::test {
namespace {

// Drives the tape unit, input ports, options and memory of both models through the operation table
// and compares statuses, Spanish error texts and returned data exactly. The helpers wrap calls
// that report how much they have: one passes a capacity and gets a count back, the others ask for
// a length with a null buffer and then call again. Tapes go in through insert, are moved by
// media_control and media_seek, and come out as a JSON block list or as saved file bytes. Only the
// last test reaches into a session, to see the key matrix itself.
std::vector<plena_media_unit> units(const Zx81AceCore& core) {
  std::uint32_t count = 4;
  std::vector<plena_media_unit> out(4);
  EXPECT_EQ(core.api().media_list(core.get(), out.data(), &count), PLENA_STATUS_OK);
  out.resize(count);
  return out;
}

// The reported length includes the closing null, which the last resize drops: an empty list "[]"
// is reported as 3 and returned as 2 characters. A failed second call gives an empty string, which
// is not valid JSON, so a caller that parses it fails visibly.
std::string blocks(const Zx81AceCore& core) {
  std::size_t length = 0;
  core.api().media_blocks(core.get(), 0, nullptr, &length);
  std::string text(length, '\0');
  if (core.api().media_blocks(core.get(), 0, text.data(), &length) != PLENA_STATUS_OK) return {};
  text.resize(length - 1);
  return text;
}

// Either OK or BUFFER_TOO_SMALL is accepted from the sizing call, as both leave a length to use.
// Any other status is the real answer, such as no tape being in, and goes to the caller with an
// empty result. A successful save also clears the unit's modified flag, so calling this changes
// what the unit list shows next.
std::vector<std::uint8_t> saved(const Zx81AceCore& core, plena_status* status = nullptr) {
  std::size_t length = 0;
  plena_status first = core.api().media_save(core.get(), 0, nullptr, &length);
  if (first != PLENA_STATUS_BUFFER_TOO_SMALL && first != PLENA_STATUS_OK) {
    if (status != nullptr) *status = first;
    return {};
  }
  std::vector<std::uint8_t> out(length);
  const plena_status second = core.api().media_save(core.get(), 0, out.data(), &length);
  if (status != nullptr) *status = second;
  return out;
}

// The display name carries its Spanish article because the error messages are built around it, as
// in "la Jupiter Ace no tiene el puerto 2".
struct Model {
  const char* id;
  const char* display;
};
const Model models[] = {{"zx81", "el ZX81"}, {"jupiter-ace", "la Jupiter Ace"}};

TEST(Zx81AceUnitsTest, TheTapeUnit) {
  for (const Model& model : models) {
    SCOPED_TRACE(model.id);
    RecordingHost host;
    add_looping_roms(host);
    Zx81AceCore core(model.id, host);
    auto list = units(core);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].kind, PLENA_MEDIA_TAPE);
    EXPECT_STREQ(list[0].label, "Cinta");
    EXPECT_EQ(list[0].medium, nullptr);
    EXPECT_EQ(list[0].loaded, 0);
    EXPECT_EQ(list[0].modified, 0);

    // The same Ace tape goes into both models, so the ZX81 has to accept a .tap as well; the
    // unit's behaviour is compared here, not what the ROM could load from it.
    const auto tape = ace_tap("hello");
    ASSERT_EQ(core.insert("x.tap", tape), PLENA_STATUS_OK) << core.error();
    list = units(core);
    EXPECT_STREQ(list[0].medium, "x.tap");
    EXPECT_EQ(list[0].loaded, 1);

    EXPECT_EQ(core.api().media_control(core.get(), 0, PLENA_MEDIA_TURN_OVER), PLENA_STATUS_UNSUPPORTED);
    EXPECT_EQ(core.error(), "media_control: una cinta no se da vuelta");
    EXPECT_EQ(core.api().media_control(core.get(), 0, PLENA_MEDIA_PROTECT_ON), PLENA_STATUS_UNSUPPORTED);
    EXPECT_EQ(core.error(), "media_control: la cinta no tiene proteccion contra escritura");
    EXPECT_EQ(core.api().media_eject(core.get(), 1), PLENA_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(core.error(), "media_eject: esa unidad no existe");
    // Blocks are counted from 0, so this moves to the second one, and seeking leaves the tape
    // stopped.
    EXPECT_EQ(core.api().media_seek(core.get(), 0, 1), PLENA_STATUS_OK);
    plena_media_position position{};
    ASSERT_EQ(core.api().media_position(core.get(), 0, &position), PLENA_STATUS_OK);
    EXPECT_EQ(position.position, 1u);
    EXPECT_EQ(position.active, 0);
    // The length itself is the first position refused. The message counts from 1: on a tape of two
    // blocks, seeking to 2 is refused naming block 3.
    EXPECT_EQ(core.api().media_seek(core.get(), 0, position.length), PLENA_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(core.error(), "media_seek: la cinta no tiene el bloque " + std::to_string(position.length + 1));
    EXPECT_EQ(core.api().media_control(core.get(), 0, PLENA_MEDIA_PLAY), PLENA_STATUS_OK);
    core.api().media_position(core.get(), 0, &position);
    EXPECT_EQ(position.active, 1);
    EXPECT_EQ(core.api().media_control(core.get(), 0, PLENA_MEDIA_STOP), PLENA_STATUS_OK);
    // Rewinding goes back to block 0 and does not start the tape.
    EXPECT_EQ(core.api().media_control(core.get(), 0, PLENA_MEDIA_REWIND), PLENA_STATUS_OK);
    core.api().media_position(core.get(), 0, &position);
    EXPECT_EQ(position.position, 0u);
    EXPECT_EQ(position.active, 0);

    ASSERT_EQ(core.api().media_eject(core.get(), 0), PLENA_STATUS_OK);
    list = units(core);
    EXPECT_EQ(list[0].loaded, 0);
    // Play on an empty unit is accepted, not reported as an error.
    EXPECT_EQ(core.api().media_control(core.get(), 0, PLENA_MEDIA_PLAY), PLENA_STATUS_OK);
  }
}

TEST(Zx81AceUnitsTest, BlankTapesAndSaving) {
  RecordingHost host;
  add_looping_roms(host);
  Zx81AceCore zx81("zx81", host);
  // Empty data asks for a blank tape, and the extension decides whether the model can make one.
  // The ZX81 refuses .tzx here although it reads .tzx files that have contents.
  EXPECT_EQ(zx81.insert("new.tzx", {}), PLENA_STATUS_MEDIA_UNSUPPORTED);
  EXPECT_EQ(zx81.error(), "el ZX81 no crea cintas .tzx en blanco");
  // Starting from OK means that the UNSUPPORTED below has to come from the call.
  plena_status status = PLENA_STATUS_OK;
  saved(zx81, &status);
  EXPECT_EQ(status, PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(zx81.error(), "media_save: no hay cinta puesta");
  // The ZX81 records its programs as .p81: a blank tape of that kind goes in, empty.
  ASSERT_EQ(zx81.insert("new.p81", {}), PLENA_STATUS_OK) << zx81.error();
  EXPECT_EQ(units(zx81)[0].loaded, 1);
  EXPECT_EQ(blocks(zx81), "[]");

  Zx81AceCore ace("jupiter-ace", host);
  saved(ace, &status);
  EXPECT_EQ(status, PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(ace.error(), "media_save: no hay cinta puesta");
  // The Ace does make blank .tzx tapes, which it can then append its recordings to; .wav is
  // refused below.
  ASSERT_EQ(ace.insert("new.tzx", {}), PLENA_STATUS_OK) << ace.error();
  EXPECT_EQ(units(ace)[0].loaded, 1);
  EXPECT_EQ(blocks(ace), "[]");
  EXPECT_EQ(ace.insert("new.wav", {}), PLENA_STATUS_MEDIA_UNSUPPORTED);
  EXPECT_EQ(ace.error(), "la Jupiter Ace no crea cintas .wav en blanco");
}

TEST(Zx81AceUnitsTest, BlockListsNameTheHeaders) {
  RecordingHost host;
  add_looping_roms(host);
  Zx81AceCore zx81("zx81", host);
  // The 30 bytes are all zero and hold no name, so the HELLO in the list comes from the file's
  // name, without its extension and in capitals. The pause before it is a block of its own, which
  // makes the list two entries long.
  ASSERT_EQ(zx81.insert("hello.p", std::vector<std::uint8_t>(30, 0)), PLENA_STATUS_OK);
  const auto zx81_blocks = nlohmann::json::parse(blocks(zx81));
  ASSERT_EQ(zx81_blocks.size(), 2u);
  EXPECT_EQ(zx81_blocks[0]["kind"], "pause");
  EXPECT_EQ(zx81_blocks[1]["kind"], "header");
  EXPECT_EQ(zx81_blocks[1]["header_type"], 0);
  EXPECT_EQ(zx81_blocks[1]["name"], "HELLO");

  Zx81AceCore ace("jupiter-ace", host);
  ASSERT_EQ(ace.insert("x.tap", ace_tap("hello")), PLENA_STATUS_OK);
  const auto ace_blocks = nlohmann::json::parse(blocks(ace));
  ASSERT_EQ(ace_blocks.size(), 2u);
  EXPECT_EQ(ace_blocks[0]["kind"], "header");
  EXPECT_EQ(ace_blocks[0]["header_type"], 0);
  EXPECT_EQ(ace_blocks[0]["name"], "hello");
  EXPECT_EQ(ace_blocks[1]["kind"], "data");
  // Only the header block carries a name; the data block that follows it must not repeat one.
  EXPECT_FALSE(ace_blocks[1].contains("name"));
}

// A ZX81 tape of one generalized-data block holding `data`, one bit per symbol.
std::vector<std::uint8_t> zx81_general_tzx(const std::vector<std::uint8_t>& data) {
  // The block's length: 14 bytes of counts, two symbols of a flag and two pulses, the data.
  const auto length = static_cast<std::uint32_t>(14 + 2 * 5 + data.size());
  plena::test::Tzx file;
  // The zero counts mean there is no pilot part, so the data symbols' table follows at once. The
  // symbol count is in bits: 7 bytes give 56.
  file.raw({0x19}).u32(length).u16(0).u32(0).raw({0, 0}).u32(static_cast<std::uint32_t>(8 * data.size())).raw({2, 2});
  // The two symbols share their first pulse and differ only in the second, 520 against 4689.
  file.raw({0}).u16(530).u16(520).raw({0}).u16(530).u16(4689);
  return file.raw(data).bytes;
}

TEST(Zx81AceUnitsTest, AGeneralBlockNeedsANameEndToBeAHeader) {
  struct Row {
    const char* what;
    std::vector<std::uint8_t> data;
    const char* kind;
    const char* name;
  };
  // 0xB4 is 0x34 with bit 7 set, which marks the fifth character as the name's last; the two bytes
  // after it are not part of the name. The second row has the same five characters without the
  // mark, so no name can be found and the block stays "general".
  const Row rows[] = {{"name ended by bit 7", {0x2D, 0x2A, 0x31, 0x31, 0xB4, 0x00, 0x01}, "header", "HELLO"},
                      {"no byte with bit 7", {0x2D, 0x2A, 0x31, 0x31, 0x34}, "general", nullptr}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    RecordingHost host;
    add_looping_roms(host);
    Zx81AceCore zx81("zx81", host);
    ASSERT_EQ(zx81.insert("x.tzx", zx81_general_tzx(row.data)), PLENA_STATUS_OK) << zx81.error();
    const auto list = nlohmann::json::parse(blocks(zx81));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["kind"], row.kind);
    // The size counts all the data, not just the name: 7 in the first row and 5 in the second.
    EXPECT_EQ(list[0]["bytes"], row.data.size());
    EXPECT_EQ(list[0].contains("header_type"), row.name != nullptr);
    if (row.name != nullptr) {
      EXPECT_EQ(list[0]["name"], row.name);
    } else {
      EXPECT_FALSE(list[0].contains("name"));
    }
  }
}

TEST(Zx81AceUnitsTest, AnAceTzxSavesWithItsRecordingsAppended) {
  RecordingHost host;
  auto rom = assembled(ace_rom_source(save_twice));
  // The image is padded to 8 KB so that it splits into two full 4 KB halves, one for each ROM file
  // the machine asks for.
  rom.resize(0x2000, 0xFF);
  host.roms["rom-a.z1"].assign(rom.begin(), rom.begin() + 0x1000);
  host.roms["rom-b.z2"].assign(rom.begin() + 0x1000, rom.end());
  Zx81AceCore ace("jupiter-ace", host);
  ASSERT_EQ(ace.status(), PLENA_STATUS_OK) << ace.error();
  // A tone and a pause, as another program could have written the tape.
  plena::test::Tzx inserted;
  inserted.tone(700, 5).raw({0x20}).u16(500);
  ASSERT_EQ(ace.insert("cinta.tzx", inserted.bytes), PLENA_STATUS_OK) << ace.error();
  ace.run_frames(1);
  EXPECT_EQ(units(ace)[0].modified, 1);

  const auto first = saved(ace);
  ASSERT_GT(first.size(), inserted.bytes.size());
  // What was on the tape has to come back byte for byte at the front. Rebuilding the inserted
  // blocks instead of copying them could change them without changing their meaning.
  EXPECT_TRUE(std::equal(inserted.bytes.begin(), inserted.bytes.end(), first.begin()));
  // Each recording is a standard-speed block: ID, 1000 ms pause, length 7 (first byte, the
  // five bytes and the check byte).
  const std::vector<std::uint8_t> appended(first.begin() + static_cast<std::ptrdiff_t>(inserted.bytes.size()),
                                           first.end());
  // 5 bytes of ID, pause and length plus 7 of contents make 12 per recording, 24 in all, so the
  // second starts at offset 12.
  ASSERT_EQ(appended.size(), 2u * (5 + 7));
  for (std::size_t at : {std::size_t{0}, std::size_t{12}}) {
    // 0xE8, 0x03 is 1000 with the low byte first. The sixth byte is the first one recorded, 0x00
    // in the first block and 0xFF in the second.
    EXPECT_EQ(std::vector<std::uint8_t>(appended.begin() + at, appended.begin() + at + 6),
              (std::vector<std::uint8_t>{0x10, 0xE8, 0x03, 7, 0, at == 0 ? std::uint8_t{0x00} : std::uint8_t{0xFF}}));
  }
  EXPECT_EQ(units(ace)[0].modified, 0);
  // Saving again gives the same file, so the recordings are not appended a second time and the
  // inserted bytes are not replaced by the saved ones.
  EXPECT_EQ(saved(ace), first);

  // From here a separate program reads the file, so a mistake shared by this code's own writer and
  // reader would still show.
  PLENA_REQUIRE_TOOL(tzxlist, "tzxlist");
  plena::test::TempDir dir;
  plena::test::write_bytes(dir / "cinta.tzx", first);
  const auto listed = plena::test::run_executable(tzxlist, {(dir / "cinta.tzx").string()});
  ASSERT_EQ(listed.code, 0) << listed.err;
  std::vector<std::string> types;
  // "Block type " is 11 characters long, so the four after it are the ID, such as 0x12. Searching
  // on from at + 1 keeps the same match from being found again.
  for (std::size_t at = listed.out.find("Block type "); at != std::string::npos;
       at = listed.out.find("Block type ", at + 1)) {
    types.push_back(listed.out.substr(at + 11, 4));
  }
  EXPECT_EQ(types, (std::vector<std::string>{"0x12", "0x20", "0x10", "0x10"})) << listed.out;
}

TEST(Zx81AceUnitsTest, InputDevicesAndPorts) {
  for (const Model& model : models) {
    SCOPED_TRACE(model.id);
    RecordingHost host;
    add_looping_roms(host);
    Zx81AceCore core(model.id, host);
    // The count goes in as the room in the array and comes back as the number of devices. Room for
    // 5 lets a device too many show up as a wrong count.
    std::uint32_t count = 5;
    plena_input_device devices[5]{};
    ASSERT_EQ(core.api().input_devices(core.get(), devices, &count), PLENA_STATUS_OK);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(devices[0].kind, PLENA_INPUT_KEYBOARD);
    EXPECT_STREQ(devices[0].id, "keyboard");
    EXPECT_STREQ(devices[0].label, "Teclado");
    EXPECT_EQ(devices[1].kind, PLENA_INPUT_JOYSTICK);
    EXPECT_STREQ(devices[1].id, "cursor");
    EXPECT_STREQ(devices[1].label, "Cursor (5-8, 0)");
    plena_input_state state{};
    // The devices stand at ports 0 and 1, so 2 is the first port that does not exist.
    EXPECT_EQ(core.api().set_input(core.get(), 2, &state), PLENA_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(core.error(), std::string("set_input: ") + model.display + " no tiene el puerto 2");
  }
}

TEST(Zx81AceUnitsTest, Options) {
  RecordingHost host;
  add_looping_roms(host);
  Zx81AceCore core("zx81", host);
  EXPECT_EQ(core.text(core.api().options), R"([{"id":"fast_load","value":true},{"id":"tape_auto_play","value":true},)"
                                           R"({"id":"tape_sound","value":true},{"id":"joystick1","value":"cursor"}])");
  // It starts at 1, so the false expected further down has to have been written by a call.
  std::uint8_t changed = 1;
  const auto set = [&](const char* id, const char* value) {
    return core.api().set_option(core.get(), id, value, &changed);
  };
  // Values are JSON text, which gives two kinds of refusal: 1 parses but is not a boolean, while
  // "tru" below does not parse at all. Strings need their own quotes inside the C++ string for the
  // same reason.
  EXPECT_EQ(set("tape_sound", "1"), PLENA_STATUS_OPTION_INVALID);
  EXPECT_EQ(core.error(), "tape_sound: debe ser true o false");
  EXPECT_EQ(set("joystick1", "\"kempston\""), PLENA_STATUS_OPTION_INVALID);
  EXPECT_EQ(core.error(), "joystick no valido para el puerto 1: \"kempston\"");
  EXPECT_EQ(set("joystick2", "\"none\""), PLENA_STATUS_OPTION_INVALID);
  EXPECT_EQ(core.error(), "opcion desconocida: joystick2");
  EXPECT_EQ(set("fast_load", "tru"), PLENA_STATUS_OPTION_INVALID);
  EXPECT_EQ(core.error(), "valor JSON invalido para la opcion fast_load");
  // The port number is read as a number, so joystick01 is port 1. The list at the end shows the
  // new value under joystick1 and gains no extra entry.
  EXPECT_EQ(set("joystick01", "\"none\""), PLENA_STATUS_OK);
  EXPECT_FALSE(changed);
  EXPECT_EQ(set("tape_sound", "false"), PLENA_STATUS_OK);
  EXPECT_EQ(core.text(core.api().options), R"([{"id":"fast_load","value":true},{"id":"tape_auto_play","value":true},)"
                                           R"({"id":"tape_sound","value":false},{"id":"joystick1","value":"none"}])");
}

TEST(Zx81AceUnitsTest, RegistersAndMemory) {
  RecordingHost host;
  add_looping_roms(host);
  Zx81AceCore zx81("zx81", host);
  const auto registers = zx81.registers();
  // These are the values before any frame has run.
  EXPECT_EQ(registers["pc"], 0);
  EXPECT_EQ(registers["af"], 65535);
  EXPECT_EQ(registers["sp"], 65535);
  EXPECT_EQ(registers["frame"], 0);
  plena_memory_view view{};
  ASSERT_EQ(zx81.api().memory(zx81.get(), PLENA_MEMORY_SYSTEM_RAM, &view), PLENA_STATUS_OK);
  EXPECT_EQ(view.size, 0x4000u);
  EXPECT_EQ(zx81.api().memory(zx81.get(), PLENA_MEMORY_SAVE_RAM, &view), PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(zx81.error(), "el ZX81 solo tiene la RAM del sistema");
  std::uint8_t value = 0;
  EXPECT_EQ(zx81.api().peek(zx81.get(), 0x10000, &value), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(zx81.error(), "peek: direccion mayor que 0xFFFF");
  // A poke outside RAM is refused with an error instead of being dropped silently, so a caller can
  // tell that nothing was written.
  EXPECT_EQ(zx81.api().poke(zx81.get(), 0x2000, 1), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(zx81.error(), "poke: la direccion no es RAM");
  ASSERT_EQ(zx81.api().poke(zx81.get(), 0x4000, 0x5A), PLENA_STATUS_OK);
  // 0xC000 is 0x4000 + 0x8000: the RAM shows again in the upper half of the address space, and
  // peek follows that.
  EXPECT_EQ(zx81.peek(0xC000), 0x5A);

  nlohmann::json small = shipped_definition("zx81");
  small["memory"][1]["size"] = "0x0400";
  Zx81AceCore zx81_1k("zx81", host, small);
  ASSERT_EQ(zx81_1k.api().poke(zx81_1k.get(), 0x4000, 0x77), PLENA_STATUS_OK);
  // With 1 KB the contents repeat every 0x400 bytes, so 0x4400 is the same cell as 0x4000. 0xC400
  // combines this repeat with the one 0x8000 higher up.
  EXPECT_EQ(zx81_1k.peek(0x4400), 0x77);
  EXPECT_EQ(zx81_1k.peek(0xC400), 0x77);

  Zx81AceCore ace("jupiter-ace", host);
  ASSERT_EQ(ace.api().poke(ace.get(), 0x2800, 0x12), PLENA_STATUS_OK);
  // This address takes the poke but reads as 0xFF, so here a successful write cannot be confirmed
  // by reading it back.
  EXPECT_EQ(ace.peek(0x2800), 0xFF);
  nlohmann::json bare = shipped_definition("jupiter-ace");
  bare["memory"][1]["size"] = "0x0400";
  Zx81AceCore ace_3k("jupiter-ace", host, bare);
  ASSERT_EQ(ace_3k.status(), PLENA_STATUS_OK) << ace_3k.error();
  // With the smaller RAM nothing answers at 0x4000: reads give 0xFF and, unlike at 0x2800, the
  // poke is refused.
  EXPECT_EQ(ace_3k.peek(0x4000), 0xFF);
  EXPECT_EQ(ace_3k.api().poke(ace_3k.get(), 0x4000, 1), PLENA_STATUS_INVALID_ARGUMENT);
}

TEST(Zx81AceUnitsTest, CursorFirePressesItsKeyAtOnce) {
  RecordingHost host;
  add_looping_roms(host);
  Zx81Session* zx81 = nullptr;
  // The returned owner has to stay in scope, since the test goes on using the session through the
  // raw pointer.
  const auto owner = make_session(host, "zx81", zx81);
  ASSERT_NE(zx81, nullptr);
  Zx81Session& session = *zx81;
  const KeyboardLayout& layout = *find_keyboard_layout("zx81");
  // The key's row and column come from the layout table, so the test keeps working if the matrix
  // is described in another order.
  const LayoutKey& zero = layout.keys[*find_key_index(layout, "0")];
  plena_input_state state{};
  // Bit 4 is the fire button, which the cursor joystick turns into the key 0.
  state.buttons = 1u << 4;
  ASSERT_TRUE(session.set_input(1, state));
  // No frame runs between the input and this check, so the press has to reach the matrix inside
  // set_input itself. A set bit means a key held down; the release below has to clear it just as
  // directly.
  EXPECT_NE(session.machine->rows[zero.row] & (1u << zero.column), 0);
  state.buttons = 0;
  ASSERT_TRUE(session.set_input(1, state));
  EXPECT_EQ(session.machine->rows[zero.row] & (1u << zero.column), 0);
}

}  // namespace
}  // namespace plena::cores::zx81_ace::test

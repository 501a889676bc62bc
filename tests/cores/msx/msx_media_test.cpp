/*
 * Drives the MSX core through its C API: listing units, inserting and ejecting media, tape blocks
 * and seeking, disk saving, options, and the boot commands typed for loaded content. Each core
 * gets a RecordingHost, which supplies the ROMs and collects its logs and warnings. Failed calls
 * are checked by status and then by the error text, read before another call can replace it. Where
 * the API does not show an effect, tests reach the core's own state through machine_of.
 */
#include <gtest/gtest.h>

#include "core_fixture.hpp"
#include "cores/msx/mtools_disk.hpp"
#include "media/cas_tape.hpp"
#include "support/testdata.hpp"
#include "support/z80_assembler.hpp"

namespace plena::cores::msx {
namespace {

using plena::test::CoreInstance;
using plena::test::RecordingHost;
using test::api;
using test::machine_of;

// Builds the 16 bytes of a cassette file header: ten type bytes and six name bytes. Longer names
// are cut, and shorter ones are padded with the unprintable value 1, not with spaces. For example,
// type 0xD3 and "AB" give ten 0xD3, then 'A', 'B' and four 1s.
std::vector<std::uint8_t> header(std::uint8_t type, std::string_view name) {
  std::vector<std::uint8_t> bytes(10, type);
  for (std::size_t i = 0; i < 6; ++i) bytes.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 1);
  return bytes;
}

// Asks twice: with a null buffer for the length, then for the text itself. The length counts the
// terminating zero, which the final resize drops. A failure returns an empty string before length
// - 1 is computed, and the caller can still read the core's error.
std::string blocks_text(const CoreInstance& core, std::uint32_t unit) {
  std::size_t length = 0;
  api().media_blocks(core.get(), unit, nullptr, &length);
  std::string text(length, '\0');
  if (api().media_blocks(core.get(), unit, text.data(), &length) != PLENA_STATUS_OK) return {};
  text.resize(length - 1);
  return text;
}

struct Machine {
  // Declared before the core because members are built in order and the core's initializer uses
  // the host. Destruction runs the other way, so the host also outlives the core.
  RecordingHost host;
  CoreInstance core{api(), "msx-cf3000", host, test::idle_definition("msx-cf3000", host)};
};

TEST(MsxMedia, UnitsOfTheCf3000) {
  Machine m;
  ASSERT_EQ(m.core.status(), PLENA_STATUS_OK) << m.core.error();
  std::array<plena_media_unit, 3> units{};
  // Goes in as the room available and comes back as the number needed: 2 in, 3 out.
  std::uint32_t count = 2;
  EXPECT_EQ(api().media_list(m.core.get(), units.data(), &count), PLENA_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(m.core.error(), "media_list: hace falta lugar para 3 elementos");
  const auto list = m.core.units();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_STREQ(list[0].label, "Cinta");
  EXPECT_EQ(list[0].kind, PLENA_MEDIA_TAPE);
  EXPECT_STREQ(list[1].label, "Cartucho");
  EXPECT_EQ(list[2].write_protected, 1);
  // Empty data asks for a blank medium. Of the blanks tried here a .cas tape is accepted, while a
  // .tsx tape and a cartridge are refused.
  EXPECT_EQ(m.core.load("nueva.tsx", {}, PLENA_MEDIA_TAPE, 0), PLENA_STATUS_MEDIA_UNSUPPORTED);
  EXPECT_EQ(m.core.error(), "cinta nueva: el MSX graba cintas .cas");
  EXPECT_EQ(m.core.load("vacio.rom", {}, PLENA_MEDIA_CARTRIDGE, 1), PLENA_STATUS_MEDIA_UNSUPPORTED);
  EXPECT_EQ(m.core.error(), "no hay cartuchos en blanco");
  // The units are tape 0 and cartridges 1 and 2, so 3 is the first number that does not exist.
  EXPECT_EQ(m.core.load("x.cas", {}, PLENA_MEDIA_TAPE, 3), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(m.core.error(), "media_insert: esa unidad no existe");
  ASSERT_EQ(m.core.load("nueva.cas", {}, PLENA_MEDIA_TAPE, 0), PLENA_STATUS_OK) << m.core.error();
  EXPECT_STREQ(m.core.units()[0].medium, "nueva.cas");
  // An order that no unit knows is an invalid argument. A known order that does not fit the unit's
  // medium, such as playing a cartridge or turning over a tape, is unsupported.
  EXPECT_EQ(api().media_control(m.core.get(), 0, 7), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(m.core.error(), "media_control: orden desconocida");
  EXPECT_EQ(api().media_control(m.core.get(), 1, 1), PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(m.core.error(), "media_control: un cartucho no tiene controles");
  EXPECT_EQ(api().media_control(m.core.get(), 0, 4), PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(m.core.error(), "media_control: una cinta no se da vuelta");
  plena_media_position position{};
  // Units 2 and 3 give the same text but not the same status: unit 2 exists and has no position,
  // unit 3 does not exist.
  EXPECT_EQ(api().media_position(m.core.get(), 2, &position), PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(m.core.error(), "media_position: esa unidad no es una cinta ni un disco");
  EXPECT_EQ(api().media_position(m.core.get(), 3, &position), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(m.core.error(), "media_position: esa unidad no es una cinta ni un disco");
  std::size_t length = 0;
  EXPECT_EQ(api().media_save(m.core.get(), 1, nullptr, &length), PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(m.core.error(), "media_save: esa unidad no es una disquetera");
  // With the tape out, saving unit 0 fails for want of a medium, unlike the cartridge unit above,
  // which can never be saved this way.
  ASSERT_EQ(api().media_eject(m.core.get(), 0), PLENA_STATUS_OK);
  EXPECT_EQ(api().media_save(m.core.get(), 0, nullptr, &length), PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(m.core.error(), "media_save: no hay cinta puesta");
}

TEST(MsxMedia, TapeBlocksAndSeek) {
  Machine m;
  ASSERT_EQ(m.core.status(), PLENA_STATUS_OK) << m.core.error();
  const auto file = test::cas_file({header(0xD0, "PRUEBA"), {1, 2, 3}});
  ASSERT_EQ(m.core.load("juego.cas", file, PLENA_MEDIA_TAPE, 0), PLENA_STATUS_OK) << m.core.error();
  const auto blocks = nlohmann::json::parse(blocks_text(m.core, 0));
  // The file's two blocks are listed as four entries: the header is entry 1 and the data is entry
  // 3, which has no name.
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(blocks[1]["kind"], "header");
  EXPECT_EQ(blocks[1]["header_type"], 3);
  EXPECT_EQ(blocks[1]["name"], "PRUEBA");
  EXPECT_FALSE(blocks[3].contains("name"));
  // The helper turns the refused call into an empty string, so the error text tells why.
  EXPECT_EQ(blocks_text(m.core, 1), "");
  EXPECT_EQ(m.core.error(), "media_blocks: esa unidad no es una cinta");
  ASSERT_EQ(api().media_seek(m.core.get(), 0, 3), PLENA_STATUS_OK);
  plena_media_position position{};
  ASSERT_EQ(api().media_position(m.core.get(), 0, &position), PLENA_STATUS_OK);
  EXPECT_EQ(position.position, 3u);
  EXPECT_EQ(position.length, 4u);
  // Seeking counts from 0 and the message from 1, so index 4, one past the last entry, is reported
  // as block 5.
  EXPECT_EQ(api().media_seek(m.core.get(), 0, 4), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(m.core.error(), "media_seek: la cinta no tiene el bloque 5");
  // A header with a name byte outside the printable range shows it as "?".
  ASSERT_EQ(m.core.load("otro.cas", test::cas_file({header(0xD3, "AB")}), PLENA_MEDIA_TAPE, 0), PLENA_STATUS_OK);
  // The four padding bytes of value 1 are the ones shown as question marks.
  EXPECT_EQ(nlohmann::json::parse(blocks_text(m.core, 0))[1]["name"], "AB????");
}

// The three header kinds type the definition's tape lines: "CLOAD\nRUN\n", "RUN\"CAS:\n" and
// "BLOAD\"CAS:\",R\n".
TEST(MsxMedia, TapeContentTypesItsCommand) {
  for (const std::uint8_t type : {0xD3, 0xEA, 0xD0}) {
    Machine m;
    ASSERT_EQ(m.core.status(), PLENA_STATUS_OK) << m.core.error();
    // No medium kind or unit is given, so the core treats the file as content to start: it puts
    // the tape in and queues the command that loads it.
    ASSERT_EQ(m.core.load("juego.cas", test::cas_file({header(type, "JUEGO"), {1}})), PLENA_STATUS_OK)
        << m.core.error();
    const MsxCoreMachine& core = machine_of(m.core.get());
    const auto& wanted = type == 0xD3   ? core.config.boot_tape_basic
                         : type == 0xEA ? core.config.boot_tape_ascii
                                        : core.config.boot_tape_binary;
    EXPECT_EQ(core.boot_lines, wanted) << int{type};
    // Only the BASIC header needs two lines, since CLOAD does not run the program. The other two
    // commands load and run in one line.
    EXPECT_EQ(core.boot_lines.size(), type == 0xD3 ? 2u : 1u);
    EXPECT_TRUE(core.machine->tape.inserted);
  }
  Machine m;
  // Three bytes with no known header type: the tape still goes in, but the core warns and queues
  // nothing to type.
  ASSERT_EQ(m.core.load("raro.cas", test::cas_file({{1, 2, 3}})), PLENA_STATUS_OK);
  EXPECT_EQ(m.host.warnings,
            (std::vector<std::string>{"raro.cas: no se sabe que tipo de archivo tiene; la cinta queda puesta"}));
  EXPECT_TRUE(machine_of(m.core.get()).boot_lines.empty());
  // This machine has no drive. The same bytes are unrecognized content when no kind is named, and
  // an unsupported medium when the caller asks for a disk.
  EXPECT_EQ(m.core.load("juego.dsk", std::vector<std::uint8_t>(737280)), PLENA_STATUS_CONTENT_UNRECOGNIZED);
  EXPECT_EQ(m.core.error(), "contenido no reconocido para el MSX: 'juego.dsk'");
  EXPECT_EQ(m.core.load("juego.dsk", std::vector<std::uint8_t>(737280), PLENA_MEDIA_DISK),
            PLENA_STATUS_MEDIA_UNSUPPORTED);
  EXPECT_EQ(m.core.error(), "formato 'dsk' todavia no soportado por el core msx");
  // A kind given by the caller does not override the extension: a .rom is refused as a tape.
  EXPECT_EQ(m.core.load("juego.rom", {1, 2}, PLENA_MEDIA_TAPE), PLENA_STATUS_MEDIA_UNSUPPORTED);
  EXPECT_EQ(m.core.error(), "formato 'rom' todavia no soportado por el core msx");
}

// The NMS 8250 with its disk interface: every system ROM but the main one is a blank
// stand-in of the right size.
TEST(MsxMedia, DisksOfTheNms8250) {
  // The explicit length of 5 matters: built from the bare literal, the string would stop at the
  // first zero byte.
  const std::vector<std::uint8_t> file = test::mtools_disk({{"JUEGO.BAS", std::string("\xFF\x01\x80\x00\x00", 5)}});
  // The helper returns an empty image when mtools cannot make one, which skips the test instead of
  // failing it.
  if (file.empty()) PLENA_SKIP_ABSENT() << "mtools absent";
  RecordingHost host;
  nlohmann::json definition = test::idle_definition("msx-nms8250", host);
  host.roms["d23128ec.ic118"] = std::vector<std::uint8_t>(0x4000, 0xFF);
  host.roms["jq00014.ic117"] = std::vector<std::uint8_t>(0x4000, 0xFF);
  CoreInstance core(api(), "msx-nms8250", host, definition);
  ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
  const auto units = core.units();
  // The drive sits between the tape and the two cartridge slots, so disk A is unit 1 and the last
  // unit is 3.
  ASSERT_EQ(units.size(), 4u);
  EXPECT_STREQ(units[1].label, "Disco A");
  ASSERT_EQ(core.load("juego.dsk", file), PLENA_STATUS_OK) << core.error();
  EXPECT_STREQ(core.units()[1].medium, "juego.dsk");
  const MsxCoreMachine& m = machine_of(core.get());
  // One line is queued to start the program found on the disk, and the host's log names it.
  EXPECT_EQ(m.boot_lines.size(), 1u);
  EXPECT_NE(std::find(host.logs.begin(), host.logs.end(), "juego.dsk: se arranca JUEGO.BAS"), host.logs.end());
  ASSERT_NE(m.machine->philips_fdc(), nullptr);
  // The disk-change flag of the first drive must be raised, so that software on the machine can
  // notice the new disk.
  EXPECT_TRUE(m.machine->philips_fdc()->changed[0]);
  std::size_t length = 0;
  // The null buffer gets the size, then the second call fills it. The machine has not run in
  // between, so the bytes must equal the inserted file.
  ASSERT_EQ(api().media_save(core.get(), 1, nullptr, &length), PLENA_STATUS_BUFFER_TOO_SMALL);
  std::vector<std::uint8_t> saved(length);
  ASSERT_EQ(api().media_save(core.get(), 1, saved.data(), &length), PLENA_STATUS_OK) << core.error();
  EXPECT_EQ(saved, file);
  // Drive B does not exist on this model; a blank disk goes into drive A.
  EXPECT_EQ(core.load("otro.dsk", {}, PLENA_MEDIA_DISK, 4), PLENA_STATUS_INVALID_ARGUMENT);
  ASSERT_EQ(core.load("nuevo.dsk", {}, PLENA_MEDIA_DISK, 1), PLENA_STATUS_OK) << core.error();
  // API unit 1 is drive 0 of the machine; the two numberings differ by the tape unit.
  EXPECT_TRUE(m.machine->drive_view(0).loaded);
  ASSERT_EQ(api().media_eject(core.get(), 1), PLENA_STATUS_OK);
  EXPECT_FALSE(m.machine->drive_view(0).loaded);
}

// A BIOS that comes back to its input hook at 0xFF0C all the time, and one that never does.
TEST(MsxMedia, BootLinesWaitForTheInputHook) {
  for (const bool prompting : {true, false}) {
    RecordingHost host;
    nlohmann::json definition = test::idle_definition("msx-cf3000", host);
    // The prompting BIOS maps RAM into pages 2 and 3, writes a RET (0xC9) at 0xFF0C and then calls
    // it without end, so the hook address is executed over and over. The other one loops in ROM
    // and never gets there.
    const auto bios = plena::test::assemble_z80(
        prompting ? "  di\n  ld a,82h\n  out (0ABh),a\n  ld a,50h\n  out (0A8h),a\n  ld sp,0F000h\n"
                    "  ld a,0C9h\n  ld (0FF0Ch),a\nloop:\n  call 0FF0Ch\n  jr loop\n"
                  : "  di\nloop:\n  jr loop\n");
    if (!bios) PLENA_SKIP_ABSENT() << bios.error();
    std::vector<std::uint8_t> rom = *bios;
    rom.resize(0x8000, 0xFF);
    // Replaces the idle ROM before the core is built, so that the core starts on this BIOS.
    host.roms["idle.rom"] = rom;
    CoreInstance core(api(), "msx-cf3000", host, definition);
    ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
    ASSERT_EQ(core.load("juego.cas", test::cas_file({header(0xD3, "JUEGO"), {1}})), PLENA_STATUS_OK) << core.error();
    const MsxCoreMachine& m = machine_of(core.get());
    ASSERT_EQ(m.boot_lines.size(), 2u);
    bool c_pressed = false;
    for (int frame = 0; frame < 200; ++frame) {
      core.run_frames(1);
      // A key is held for a few frames only, so the press is gathered over the whole run. Row 3
      // bit 0 is C, the first letter of CLOAD; a set bit in rows means pressed.
      c_pressed = c_pressed || (m.machine->rows[3] & 0x01) != 0;
    }
    // Both lines have been handed over, or none at all if the hook was never reached.
    EXPECT_EQ(m.boot_next, prompting ? 2u : 0u);
    EXPECT_EQ(c_pressed, prompting);
    // Holds in both cases: the typist has finished its lines or was never given one.
    EXPECT_TRUE(m.typist.idle());
  }
}

TEST(MsxMedia, Options) {
  Machine m;
  ASSERT_EQ(m.core.status(), PLENA_STATUS_OK) << m.core.error();
  EXPECT_EQ(m.core.text(api().options),
            R"([{"id":"fast_load","value":true},{"id":"tape_auto_play","value":true},{"id":"tape_sound","value":true},)"
            R"({"id":"joystick1","value":"cursor"},{"id":"joystick2","value":"msx"}])");
  // Starts at 1 so that the successful call below has to write the 0 itself.
  std::uint8_t reset = 1;
  // The disk option does not exist on a model without a drive, so it is unknown here and not
  // merely without effect.
  EXPECT_EQ(api().set_option(m.core.get(), "fast_load_disk", "false", &reset), PLENA_STATUS_OPTION_INVALID);
  EXPECT_EQ(m.core.error(), "opcion desconocida: fast_load_disk");
  // The cursor keys can stand for the joystick in port 1, where they are the default, but not in
  // port 2.
  EXPECT_EQ(api().set_option(m.core.get(), "joystick2", "\"cursor\"", &reset), PLENA_STATUS_OPTION_INVALID);
  EXPECT_EQ(m.core.error(), "joystick no valido para el puerto 2: \"cursor\"");
  // Values are JSON: the string "true" is not the boolean true.
  EXPECT_EQ(api().set_option(m.core.get(), "fast_load", "\"true\"", &reset), PLENA_STATUS_OPTION_INVALID);
  EXPECT_EQ(m.core.error(), "fast_load: debe ser true o false");
  EXPECT_EQ(api().set_option(m.core.get(), "video_standard", "\"pal\"", &reset), PLENA_STATUS_OPTION_INVALID);
  ASSERT_EQ(api().set_option(m.core.get(), "joystick1", "\"none\"", &reset), PLENA_STATUS_OK);
  EXPECT_EQ(reset, 0);
  ASSERT_EQ(api().set_option(m.core.get(), "fast_load", "false", &reset), PLENA_STATUS_OK);
  EXPECT_FALSE(machine_of(m.core.get()).machine->tape_fast_load);
  EXPECT_NE(m.core.text(api().options).find(R"({"id":"joystick1","value":"none"})"), std::string::npos);
}

}  // namespace
}  // namespace plena::cores::msx

/*
 * Drives the test core through its C function table and checks definitions, content, options,
 * input devices, the disk unit, save memory and reset. Tests that need another machine patch the
 * stored definition with with() and build a TestCore from it; refusals are checked by status and,
 * in many cases, by exact error text as well. The disk tests share unit 0 through unit_of(),
 * insert(), saved_disk() and disk_active(). Saving clears the modified flag, so that flag has to
 * be read before saved_disk() runs. Effects of options and content on picture and sound are looked
 * for after a frame has run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_host.hpp"

namespace plena::cores::test {
namespace {

using nlohmann::json;

// A JSON merge patch merges nested objects and replaces only the members it names, so
// {"cpu":{"clock_hz":49}} keeps the rest of cpu. A null deletes the member: {"cpu":null} gives a
// definition without cpu.
json with(const char* patch) {
  json definition = stored_definition();
  definition.merge_patch(json::parse(patch));
  return definition;
}

plena_media_unit unit_of(TestCore& core) {
  plena_media_unit unit{};
  // count is the capacity on the way in and the number of units on the way out, so it starts at 1
  // to match the single struct passed.
  std::uint32_t count = 1;
  EXPECT_EQ(core.api().media_list(core.get(), &unit, &count), PLENA_STATUS_OK);
  EXPECT_EQ(count, 1u);
  return unit;
}

// An empty vector goes in as a null pointer with size 0, which the core takes as a blank disk and
// marks as modified at once. The content struct only borrows the name and the bytes; both last
// until the call returns.
plena_status insert(TestCore& core, std::vector<std::uint8_t> bytes, const char* name = "disco.dsk") {
  const plena_content content{PLENA_MEDIA_DISK, name, bytes.empty() ? nullptr : bytes.data(), bytes.size(), nullptr};
  return core.api().media_insert(core.get(), 0, &content);
}

// Saves in two calls, the first with a null buffer to learn the length. That call returns
// BUFFER_TOO_SMALL when there are bytes to copy but OK for an empty disk, so both are accepted. A
// completed save also clears the unit's modified flag.
std::vector<std::uint8_t> saved_disk(TestCore& core) {
  std::size_t length = 0;
  const plena_status first = core.api().media_save(core.get(), 0, nullptr, &length);
  EXPECT_TRUE(first == PLENA_STATUS_OK || first == PLENA_STATUS_BUFFER_TOO_SMALL);
  std::vector<std::uint8_t> bytes(length);
  EXPECT_EQ(core.api().media_save(core.get(), 0, bytes.data(), &length), PLENA_STATUS_OK);
  return bytes;
}

bool disk_active(TestCore& core) {
  plena_media_position position{};
  EXPECT_EQ(core.api().media_position(core.get(), 0, &position), PLENA_STATUS_OK);
  return position.active != 0;
}

TEST(TestCoreCreate, RefusedDefinitions) {
  // Numbers and booleans outside the limits get the range message, while a string in a numeric
  // field gets one with its JSON path. 4294967736 is 2^32 + 440: cut to 32 bits before the range
  // check, it would pass as a valid 440.
  const struct {
    const char* patch;
    plena_status status;
    const char* message;
  } cases[] = {
      {R"({"tone_hz":19})", PLENA_STATUS_INVALID_ARGUMENT, "clock_hz o tone_hz fuera de rango"},
      {R"({"tone_hz":20001})", PLENA_STATUS_INVALID_ARGUMENT, "clock_hz o tone_hz fuera de rango"},
      {R"({"tone_hz":true})", PLENA_STATUS_INVALID_ARGUMENT, "clock_hz o tone_hz fuera de rango"},
      {R"({"tone_hz":4294967736})", PLENA_STATUS_INVALID_ARGUMENT, "clock_hz o tone_hz fuera de rango"},
      {R"({"tone_hz":-440})", PLENA_STATUS_INVALID_ARGUMENT, "clock_hz o tone_hz fuera de rango"},
      {R"({"cpu":{"clock_hz":49}})", PLENA_STATUS_INVALID_ARGUMENT, "clock_hz o tone_hz fuera de rango"},
      {R"({"cpu":{"clock_hz":-3500000}})", PLENA_STATUS_INVALID_ARGUMENT, "clock_hz o tone_hz fuera de rango"},
      {R"({"cpu":{"clock_hz":-1.5}})", PLENA_STATUS_INVALID_ARGUMENT, "clock_hz o tone_hz fuera de rango"},
      {R"({"cpu":{"clock_hz":"3500000"}})", PLENA_STATUS_INVALID_ARGUMENT,
       "definicion: /cpu/clock_hz: debe ser un numero"},
      {R"({"tone_hz":"a5"})", PLENA_STATUS_INVALID_ARGUMENT, "definicion: /tone_hz: debe ser un numero"},
      {R"({"test_disk":1})", PLENA_STATUS_INVALID_ARGUMENT, "definicion: /test_disk: debe ser true o false"},
      {R"({"test_save_ram":"si"})", PLENA_STATUS_INVALID_ARGUMENT, "definicion: /test_save_ram: debe ser true o false"},
      {R"({"input":{"joystick_table":"nada"}})", PLENA_STATUS_INVALID_ARGUMENT,
       "definicion: /input/joystick_table: tabla desconocida: nada"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.patch);
    TestCore core(with(c.patch));
    EXPECT_EQ(core.status(), c.status);
    // A refused creation leaves no instance, so the message is read with a null instance instead
    // of through core.error().
    EXPECT_EQ(core.get(), nullptr);
    EXPECT_EQ(std::string(test_core().last_error(nullptr)), c.message);
  }
}

TEST(TestCoreCreate, AcceptedLimits) {
  for (const char* patch : {R"({"tone_hz":20})", R"({"tone_hz":20000})", R"({"cpu":{"clock_hz":50}})",
                            R"({"cpu":{"clock_hz":3500000.9},"tone_hz":440.7})", R"({"cpu":null})"}) {
    SCOPED_TRACE(patch);
    TestCore core(with(patch));
    EXPECT_EQ(core.status(), PLENA_STATUS_OK);
  }
  // A clock one above still gives 70,000 ticks a frame.
  TestCore odd(with(R"({"cpu":{"clock_hz":3500001}})"));
  // 3500001 / 50 is 70000.02 and the fraction is dropped, so one frame still ends at tick 70000.
  odd.run_frames(1);
  EXPECT_EQ(odd.text(odd.api().registers), R"({"frame":1,"tick":70000})");
}

TEST(TestCoreCreate, AHostWithoutXrgb8888GetsUnsupported) {
  TestHost host;
  host.accept_pixel_format = false;
  TestCore core(stored_definition(), &host);
  EXPECT_EQ(core.status(), PLENA_STATUS_UNSUPPORTED);
  EXPECT_STREQ(test_core().last_error(nullptr), "el programa no acepta el formato XRGB8888");
  // A creation that succeeds goes on to requests 4, 5 and 1. The refused format ends it at the
  // first request.
  EXPECT_EQ(host.requests, (std::vector<std::uint32_t>{3}));

  const std::string text = stored_definition().dump();
  // With a null callback there is no host to accept the format, and the result is the same
  // refusal. The instance pointer has to stay null.
  const plena_create_params params{"test-pattern", text.c_str(), nullptr, nullptr};
  plena_instance* instance = nullptr;
  EXPECT_EQ(test_core().create(&params, &instance), PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(instance, nullptr);
}

TEST(TestCoreContent, NadaIsRefusedByItsExtension) {
  TestCore core;
  const std::uint8_t bytes[] = {9};
  const plena_content nada{PLENA_MEDIA_NONE, "carpeta/demo.NADA", bytes, 1, nullptr};
  EXPECT_EQ(core.api().load_content(core.get(), &nada), PLENA_STATUS_CONTENT_UNRECOGNIZED);
  EXPECT_EQ(core.error(), "contenido no reconocido: 'carpeta/demo.NADA'");
  // The cast gives the null the same type as the literals; with a bare nullptr the list would have
  // no single element type to deduce.
  for (const char* name : {".nada", static_cast<const char*>(nullptr), "demo.nada.bin"}) {
    const plena_content fine{PLENA_MEDIA_TAPE, name, bytes, 1, nullptr};
    EXPECT_EQ(core.api().load_content(core.get(), &fine), PLENA_STATUS_OK);
  }
}

TEST(TestCoreContent, TheSeedShowsFromTheNextFrameEnd) {
  TestCore plain;
  TestCore seeded;
  const std::uint8_t bytes[] = {'h', 'o', 'l', 'a'};
  const plena_content content{PLENA_MEDIA_NONE, "hola.bin", bytes, sizeof bytes, nullptr};
  ASSERT_EQ(seeded.api().load_content(seeded.get(), &content), PLENA_STATUS_OK);
  // Loading content doesn't repaint, so both cores still show the same picture here. The
  // difference appears once a frame has ended.
  EXPECT_EQ(seeded.picture_crc(), plain.picture_crc());
  plain.run_frames(1);
  seeded.run_frames(1);
  EXPECT_NE(seeded.picture_crc(), plain.picture_crc());
}

TEST(TestCoreOptions, List) {
  TestCore core;
  EXPECT_EQ(core.text(core.api().options),
            R"([{"id":"tone"},{"id":"fast_forward"},{"id":"joystick1","value":"joystick"}])");
  ASSERT_EQ(core.set_option("joystick1", "\"none\""), PLENA_STATUS_OK);
  EXPECT_EQ(core.text(core.api().options),
            R"([{"id":"tone"},{"id":"fast_forward"},{"id":"joystick1","value":"none"}])");

  // Without the input section there is no joystick table, so joystick1 leaves the list and even
  // "mouse", valid on the stored definition, is refused.
  json bare = stored_definition();
  bare.erase("input");
  TestCore tableless(bare);
  EXPECT_EQ(tableless.text(tableless.api().options), R"([{"id":"tone"},{"id":"fast_forward"}])");
  EXPECT_EQ(tableless.set_option("joystick1", "\"mouse\""), PLENA_STATUS_OPTION_INVALID);
  EXPECT_EQ(tableless.error(), "opcion invalida: joystick1");
}

TEST(TestCoreOptions, Table) {
  // Each kind of refusal has its own message: "{" isn't JSON, 5 is JSON of the wrong type for
  // tone, and "b4" is a string outside the accepted values. The test options need their flag in
  // the definition. disk_write also needs a disk in the unit, so test_disk alone isn't enough.
  // new_disk wants an integer: 7 is accepted, 7.0 is not.
  const struct {
    const char* patch;  // over the stored definition
    const char* id;
    const char* value;
    plena_status status;
    const char* message;
  } cases[] = {
      {"{}", "tone", "\"a4\"", PLENA_STATUS_OK, ""},
      {"{}", "tone", "\"a5\"", PLENA_STATUS_OK, ""},
      {"{}", "tone", "\"b4\"", PLENA_STATUS_OPTION_INVALID, "tone: valor invalido b4"},
      {"{}", "tone", "5", PLENA_STATUS_OPTION_INVALID, "opcion invalida: tone"},
      {"{}", "tone", "{", PLENA_STATUS_OPTION_INVALID, "valor JSON invalido para la opcion tone"},
      {"{}", "fast_forward", "true", PLENA_STATUS_OK, ""},
      {"{}", "fast_forward", "1", PLENA_STATUS_OPTION_INVALID, "opcion invalida: fast_forward"},
      {"{}", "joystick1", "\"paddles\"", PLENA_STATUS_OK, ""},
      {"{}", "joystick1", "\"none\"", PLENA_STATUS_OK, ""},
      {"{}", "joystick1", "\"keyboard\"", PLENA_STATUS_OPTION_INVALID, "joystick1: valor invalido keyboard"},
      {"{}", "joystick1", "3", PLENA_STATUS_OPTION_INVALID, "opcion invalida: joystick1"},
      {"{}", "joystick2", "\"mouse\"", PLENA_STATUS_OPTION_INVALID, "opcion invalida: joystick2"},
      {"{}", "new_disk", "7", PLENA_STATUS_OPTION_INVALID, "opcion invalida: new_disk"},
      {"{}", "disk_write", "7", PLENA_STATUS_OPTION_INVALID, "opcion invalida: disk_write"},
      {"{}", "save_ram_add", "7", PLENA_STATUS_OPTION_INVALID, "opcion invalida: save_ram_add"},
      {R"({"test_disk":true})", "new_disk", "7", PLENA_STATUS_OK, ""},
      {R"({"test_disk":true})", "new_disk", "7.0", PLENA_STATUS_OPTION_INVALID, "opcion invalida: new_disk"},
      {R"({"test_disk":true})", "disk_write", "7", PLENA_STATUS_OPTION_INVALID, "opcion invalida: disk_write"},
      {R"({"test_save_ram":true})", "save_ram_add", "300", PLENA_STATUS_OK, ""},
      {R"({"test_save_ram":true})", "save_ram_add", "\"1\"", PLENA_STATUS_OPTION_INVALID,
       "opcion invalida: save_ram_add"},
      {R"({"test_save_ram":true})", "disk_ram_add", "1", PLENA_STATUS_OPTION_INVALID, "opcion invalida: disk_ram_add"},
      {"{}", "nada", "true", PLENA_STATUS_OPTION_INVALID, "opcion invalida: nada"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.patch) + " " + c.id + "=" + c.value);
    TestCore core(with(c.patch));
    ASSERT_EQ(core.status(), PLENA_STATUS_OK);
    // The state is compared byte for byte, so a refused option that had already changed part of
    // the saved state before failing would show here.
    const auto before = core.state();
    EXPECT_EQ(core.set_option(c.id, c.value), c.status);
    if (c.status != PLENA_STATUS_OK) {
      EXPECT_EQ(core.error(), c.message);
      EXPECT_EQ(core.state(), before);
    }
  }
}

TEST(TestCoreOptions, ToneChangesAtTheNextFrameEnd) {
  TestCore low;
  TestCore high;
  // The option is set before any frame has run, so the first frame's sound already uses it. Half a
  // period is 44100 / (2 * 440) = 50.1 sample frames, and half of that at 880 Hz.
  ASSERT_EQ(high.set_option("tone", "\"a5\""), PLENA_STATUS_OK);
  low.run_frames(1);
  high.run_frames(1);
  // The two channels are interleaved in samples, so index 2 * n below is the first channel of
  // sample frame n.
  plena_audio_buffer a{}, b{};
  low.api().audio(low.get(), &a);
  high.api().audio(high.get(), &b);
  // At 440 Hz the level first toggles at sample frame 50, at 880 Hz at 25.
  EXPECT_EQ(a.samples[2 * 49], -4096);
  EXPECT_EQ(a.samples[2 * 50], 4096);
  EXPECT_EQ(b.samples[2 * 24], -4096);
  EXPECT_EQ(b.samples[2 * 25], 4096);
}

TEST(TestCoreOptions, FastForwardIsReportedToTheHost) {
  TestCore core;
  ASSERT_EQ(core.set_option("fast_forward", "true"), PLENA_STATUS_OK);
  ASSERT_EQ(core.set_option("fast_forward", "false"), PLENA_STATUS_OK);
  // No frame is run: each call reaches the host straight away. Creation reports nothing of its
  // own, so the list holds just these two values in order.
  EXPECT_EQ(core.host().fast_load, (std::vector<std::uint8_t>{1, 0}));
}

TEST(TestCoreOptions, PluggingAMouse) {
  TestCore core;
  plena_input_device device{};
  std::uint32_t count = 1;
  ASSERT_EQ(core.api().input_devices(core.get(), &device, &count), PLENA_STATUS_OK);
  EXPECT_EQ(device.kind, static_cast<std::uint32_t>(PLENA_INPUT_JOYSTICK));
  EXPECT_STREQ(device.id, "joystick");

  ASSERT_EQ(core.set_option("joystick1", "\"mouse\""), PLENA_STATUS_OK);
  // count still holds the 1 from the call before, which serves again as the capacity.
  ASSERT_EQ(core.api().input_devices(core.get(), &device, &count), PLENA_STATUS_OK);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(device.kind, static_cast<std::uint32_t>(PLENA_INPUT_MOUSE));
  EXPECT_STREQ(device.id, "mouse");
  EXPECT_STREQ(device.label, "Mouse");
  // The device list has changed already, but the pointer isn't drawn until a frame ends. It starts
  // at (160, 120), the centre of the 320 by 240 picture, and also covers (162, 122).
  EXPECT_NE(core.pixel(160, 120), 0xFFFFFFu);
  core.run_frames(1);
  EXPECT_EQ(core.pixel(160, 120), 0xFFFFFFu);
  EXPECT_EQ(core.pixel(162, 122), 0xFFFFFFu);

  // With "none" the pointer goes away at the next frame end, yet the port is still listed, as a
  // joystick, instead of the list becoming empty.
  ASSERT_EQ(core.set_option("joystick1", "\"none\""), PLENA_STATUS_OK);
  ASSERT_EQ(core.api().input_devices(core.get(), &device, &count), PLENA_STATUS_OK);
  EXPECT_EQ(device.kind, static_cast<std::uint32_t>(PLENA_INPUT_JOYSTICK));
  EXPECT_STREQ(device.id, "joystick");
  EXPECT_STREQ(device.label, "Joystick");
  core.run_frames(1);
  EXPECT_NE(core.pixel(160, 120), 0xFFFFFFu);

  const struct {
    const char* id;
    std::uint32_t kind;
  } kinds[] = {{"paddles", PLENA_INPUT_PADDLES}, {"analog", PLENA_INPUT_ANALOG}, {"lightgun", PLENA_INPUT_LIGHTGUN}};
  for (const auto& k : kinds) {
    // The value is JSON text, so the id needs quotes of its own.
    ASSERT_EQ(core.set_option("joystick1", (std::string("\"") + k.id + "\"").c_str()), PLENA_STATUS_OK);
    ASSERT_EQ(core.api().input_devices(core.get(), &device, &count), PLENA_STATUS_OK);
    EXPECT_EQ(device.kind, k.kind);
    EXPECT_STREQ(device.id, k.id);
  }
}

TEST(TestCoreInput, OnlyPortZero) {
  TestCore core;
  // The same state is sent to both ports, so the refusal can come only from the port number.
  const plena_input_state state{1, 0, 0, {}};
  EXPECT_EQ(core.api().set_input(core.get(), 1, &state), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(core.error(), "set_input: puerto invalido");
  EXPECT_EQ(core.api().set_input(core.get(), 0, &state), PLENA_STATUS_OK);
}

// Without a unit the refusals fall into two groups. media_control, media_save, media_blocks and
// peek return UNSUPPORTED; media_insert, media_eject and media_position, which address a unit,
// return INVALID_ARGUMENT. media_list still succeeds, with a null array and a count of 0.
TEST(TestCoreDisk, WithoutTheUnit) {
  TestCore core;
  std::uint32_t count = 0;
  EXPECT_EQ(core.api().media_list(core.get(), nullptr, &count), PLENA_STATUS_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(core.api().media_control(core.get(), 0, PLENA_MEDIA_PROTECT_ON), PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(core.error(), "la maquina no tiene unidades de medios");
  std::size_t length = 0;
  EXPECT_EQ(core.api().media_save(core.get(), 0, nullptr, &length), PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(core.error(), "media_save: no hay disco");
  EXPECT_EQ(insert(core, {1}), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(core.error(), "media_insert: esa unidad no existe");
  EXPECT_EQ(core.api().media_eject(core.get(), 0), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(core.error(), "media_eject: esa unidad no existe");
  plena_media_position position{};
  EXPECT_EQ(core.api().media_position(core.get(), 0, &position), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(core.error(), "media_position: esa unidad no existe");
  // Unit 3 doesn't exist either, but the missing tape is what gets reported.
  EXPECT_EQ(core.api().media_blocks(core.get(), 3, nullptr, &length), PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(core.error(), "la maquina no tiene cinta");
  std::uint8_t byte = 0;
  EXPECT_EQ(core.api().peek(core.get(), 0, &byte), PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(core.error(), "la maquina no tiene memoria direccionable");
}

TEST(TestCoreDisk, ABlankDisk) {
  TestCore core(with(R"({"test_disk":true})"));
  plena_media_unit unit = unit_of(core);
  EXPECT_EQ(unit.kind, static_cast<std::uint32_t>(PLENA_MEDIA_DISK));
  EXPECT_STREQ(unit.label, "Disco");
  EXPECT_EQ(unit.medium, nullptr);
  EXPECT_EQ(unit.loaded, 0);
  EXPECT_EQ(unit.sides, 0u);

  ASSERT_EQ(insert(core, {}, "nuevo.dsk"), PLENA_STATUS_OK);
  unit = unit_of(core);
  EXPECT_EQ(unit.loaded, 1);
  EXPECT_EQ(unit.modified, 1);
  EXPECT_EQ(unit.sides, 1u);
  EXPECT_STREQ(unit.medium, "nuevo.dsk");

  // length starts at 99 to show that the call overwrites it. With 0 bytes to copy, the null buffer
  // is enough, so this counts as a whole save and clears modified.
  std::size_t length = 99;
  EXPECT_EQ(core.api().media_save(core.get(), 0, nullptr, &length), PLENA_STATUS_OK);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(unit_of(core).modified, 0);

  // An unknown unit is an invalid argument, while an order that a known unit can't carry out is
  // unsupported.
  EXPECT_EQ(core.api().media_control(core.get(), 1, PLENA_MEDIA_PROTECT_ON), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(core.error(), "media_control: esa unidad no existe");
  EXPECT_EQ(core.api().media_control(core.get(), 0, PLENA_MEDIA_PLAY), PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(core.error(), "media_control: orden no soportada");

  // Ejecting empties the unit but keeps it in the list. Saving then returns the same status as on
  // a machine with no unit.
  ASSERT_EQ(core.api().media_eject(core.get(), 0), PLENA_STATUS_OK);
  unit = unit_of(core);
  EXPECT_EQ(unit.loaded, 0);
  EXPECT_EQ(unit.medium, nullptr);
  EXPECT_EQ(core.api().media_save(core.get(), 0, nullptr, &length), PLENA_STATUS_UNSUPPORTED);
}

TEST(TestCoreDisk, WritesShowAsActivityAndRespectProtection) {
  TestCore core(with(R"({"test_disk":true})"));
  ASSERT_EQ(insert(core, {0xAB}), PLENA_STATUS_OK);
  EXPECT_EQ(unit_of(core).modified, 0);
  // The write appends the low byte of the value: 300 is 0x12C, so 0x2C follows 0xAB.
  ASSERT_EQ(core.set_option("disk_write", "300"), PLENA_STATUS_OK);
  EXPECT_EQ(unit_of(core).modified, 1);
  EXPECT_EQ(saved_disk(core), (std::vector<std::uint8_t>{0xAB, 0x2C}));
  EXPECT_EQ(unit_of(core).modified, 0);

  // Activity lasts eight frames after the write. run_ticks covers five of them, the loop checks
  // again before each of the next three, and after the eighth it is over.
  EXPECT_TRUE(disk_active(core));
  core.api().run_ticks(core.get(), 70000 * 5);
  EXPECT_TRUE(disk_active(core));
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_TRUE(disk_active(core));
    core.run_frames(1);
  }
  EXPECT_FALSE(disk_active(core));

  ASSERT_EQ(core.api().media_control(core.get(), 0, PLENA_MEDIA_PROTECT_ON), PLENA_STATUS_OK);
  EXPECT_EQ(unit_of(core).write_protected, 1);
  // Protection doesn't turn the option into an error: it returns OK but adds no byte, leaves
  // modified at 0 and starts no activity.
  ASSERT_EQ(core.set_option("disk_write", "5"), PLENA_STATUS_OK);
  EXPECT_EQ(unit_of(core).modified, 0);
  EXPECT_FALSE(disk_active(core));
  EXPECT_EQ(saved_disk(core).size(), 2u);

  // A negative number is an invalid value even on a protected disk, where a valid one is accepted
  // without effect.
  EXPECT_EQ(core.set_option("disk_write", "-1"), PLENA_STATUS_OPTION_INVALID);
  EXPECT_EQ(core.error(), "opcion invalida: disk_write");

  plena_media_position position{};
  ASSERT_EQ(core.api().media_position(core.get(), 0, &position), PLENA_STATUS_OK);
  EXPECT_EQ(position.length, 2u);
}

TEST(TestCoreDisk, NewDiskNamesFromTheHost) {
  TestCore unnamed(with(R"({"test_disk":true})"));
  // This three-byte disk is there to be replaced: after new_disk the unit holds a single byte and
  // the old name is gone.
  ASSERT_EQ(insert(unnamed, {1, 2, 3}, "viejo.dsk"), PLENA_STATUS_OK);
  ASSERT_EQ(unnamed.set_option("new_disk", "7"), PLENA_STATUS_OK);
  // Read before saved_disk(), which would clear modified.
  const plena_media_unit unit = unit_of(unnamed);
  EXPECT_STREQ(unit.medium, "");
  EXPECT_EQ(unit.modified, 1);
  EXPECT_EQ(saved_disk(unnamed), (std::vector<std::uint8_t>{7}));
  EXPECT_EQ(unnamed.host().requests.back(), static_cast<std::uint32_t>(PLENA_HOST_MEDIUM_NAME));

  // Declared before the core so that it is destroyed after it; TestCore keeps only a pointer to
  // the host.
  TestHost host;
  host.medium_name = "nuevo [0001].dsk";
  TestCore named(with(R"({"test_disk":true})"), &host);
  // Only the low byte becomes the content: 263 is 0x107, which leaves 7.
  ASSERT_EQ(named.set_option("new_disk", "263"), PLENA_STATUS_OK);
  EXPECT_STREQ(unit_of(named).medium, "nuevo [0001].dsk");
  EXPECT_EQ(saved_disk(named), (std::vector<std::uint8_t>{7}));
}

TEST(TestCoreMemory, SaveMemoryOfTheMachineAndOfTheDisk) {
  TestCore plain;
  plena_memory_view view{};
  EXPECT_EQ(plain.api().memory(plain.get(), PLENA_MEMORY_SAVE_RAM, &view), PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(plain.error(), "la maquina de prueba no expone esa memoria");

  TestCore core(with(R"({"test_save_ram":true,"test_disk":true})"));
  ASSERT_EQ(core.api().memory(core.get(), PLENA_MEMORY_SAVE_RAM, &view), PLENA_STATUS_OK);
  ASSERT_EQ(view.size, 4u);
  EXPECT_EQ(std::vector<std::uint8_t>(view.data, view.data + 4), (std::vector<std::uint8_t>{0, 0, 0, 0}));
  // The byte wraps around: 255 + 255 = 510, and 510 - 256 = 254.
  ASSERT_EQ(core.set_option("save_ram_add", "255"), PLENA_STATUS_OK);
  ASSERT_EQ(core.set_option("save_ram_add", "255"), PLENA_STATUS_OK);
  ASSERT_EQ(core.api().memory(core.get(), PLENA_MEMORY_SAVE_RAM, &view), PLENA_STATUS_OK);
  EXPECT_EQ(view.data[0], 254);

  // The medium's memory is there only while a disk is in the unit, so it is refused until the
  // insert below.
  EXPECT_EQ(core.api().memory(core.get(), PLENA_MEMORY_MEDIUM, &view), PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(core.api().memory(core.get(), PLENA_MEMORY_SYSTEM_RAM, &view), PLENA_STATUS_UNSUPPORTED);
  ASSERT_EQ(insert(core, {1}), PLENA_STATUS_OK);
  ASSERT_EQ(core.set_option("disk_ram_add", "3"), PLENA_STATUS_OK);
  ASSERT_EQ(core.api().memory(core.get(), PLENA_MEMORY_MEDIUM, &view), PLENA_STATUS_OK);
  EXPECT_EQ(view.data[0], 3);
  // The host writes save memory in place; a new disk brings its own, empty.
  view.data[1] = 9;
  // The view is asked for again after the insert, because the earlier one described the old disk.
  // Neither the 3 nor the 9 may carry over.
  ASSERT_EQ(insert(core, {2}), PLENA_STATUS_OK);
  ASSERT_EQ(core.api().memory(core.get(), PLENA_MEMORY_MEDIUM, &view), PLENA_STATUS_OK);
  EXPECT_EQ(std::vector<std::uint8_t>(view.data, view.data + 4), (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

TEST(TestCoreReset, BothKindsRestartTheCounters) {
  for (std::uint32_t kind : {0u, 1u}) {
    TestCore core;
    core.run_frames(3);
    ASSERT_EQ(core.api().reset(core.get(), kind), PLENA_STATUS_OK);
    EXPECT_EQ(core.text(core.api().registers), R"({"frame":0,"tick":0})");
    // This is the checksum of the picture right after creation, so reset redraws without a frame
    // being run.
    EXPECT_EQ(core.picture_crc(), 0xfcaa4195u);
    plena_audio_buffer audio{};
    ASSERT_EQ(core.api().audio(core.get(), &audio), PLENA_STATUS_OK);
    // The running tone is at -4096 or 4096, so a 0 shows that reset silences the buffer instead of
    // keeping the last frame's samples.
    EXPECT_EQ(audio.samples[0], 0);
  }
  TestCore core;
  EXPECT_EQ(core.api().reset(core.get(), 2), PLENA_STATUS_INVALID_ARGUMENT);
}

}  // namespace
}  // namespace plena::cores::test

/*
 * Drives the Spectrum core through its C function table, as a host program would, and checks
 * statuses, Spanish error texts, JSON and buffers. Most tests fill a recording host with a looping
 * ROM, create a SpectrumCore on it and assert its status before touching the instance. The host
 * keeps the requests, ROM names, audio format and geometry it was sent, so creation can be checked
 * from the outside. Errors are read from the instance when there is one, and with a null instance
 * when creation or a machine query fails.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cores/spectrum/definition_reader.hpp"
#include "cores/spectrum/spectrum_host.hpp"
#include "sdk/rom_images.hpp"

namespace plena::cores::spectrum {
namespace {

using test::looping_rom;
using test::shipped_definition;
using test::SpectrumCore;
using test::SpectrumHost;

// The key must match the name in the shipped 48K definition, since the core asks the host for its
// ROM by that name.
SpectrumHost host_with_48k_rom() {
  SpectrumHost host;
  host.roms["spectrum.rom"] = looping_rom();
  return host;
}

TEST(SpectrumCore, InfoListsTheEightModels) {
  plena_core_info info{};
  ASSERT_EQ(plena_core_entry_spectrum()->info(&info), PLENA_STATUS_OK);
  EXPECT_STREQ(info.id, "sinclair-spectrum");
  EXPECT_STREQ(info.name, "Sinclair ZX Spectrum");
  ASSERT_EQ(info.machine_count, 8u);
  EXPECT_STREQ(info.machine_ids[0], "zx-spectrum-48k");
  EXPECT_STREQ(info.machine_ids[7], "scorpion-zs256");
  // Pins the position in the built-in table too: the Spectrum entry is the second one.
  EXPECT_EQ(plena_builtin_cores[1], &plena_core_entry_spectrum);
}

TEST(SpectrumCore, MachineInfo) {
  const plena_core_api& api = *plena_core_entry_spectrum();
  // Asks twice: a null buffer yields the length needed, then the text is fetched into a string of
  // that length. The status of the last call goes out through the reference, so a refused id gives
  // an empty string and its own status.
  const auto info = [&](const char* id, plena_status& status) {
    std::size_t length = 0;
    status = api.machine_info(id, nullptr, &length);
    // A null buffer can never succeed, so "too small" is the one answer that leads on to the
    // second call.
    if (status != PLENA_STATUS_BUFFER_TOO_SMALL) return std::string();
    std::string text(length, '\0');
    status = api.machine_info(id, text.data(), &length);
    // The length counts the closing zero byte, which must not stay in the string or the
    // comparisons of its end would fail.
    text.resize(length - 1);
    return text;
  };
  plena_status status = PLENA_STATUS_INTERNAL;
  const std::string spectrum = info("zx-spectrum-48k", status);
  ASSERT_EQ(status, PLENA_STATUS_OK);
  // Compared as raw text rather than parsed JSON, so the order of the keys and the absence of
  // spaces are pinned as well.
  const std::string expected_start =
      R"({"blank":{"disk":["dsk","trd"],"tape":["tap","tzx","cdt"]},"channels":1,"formats":{"cartridge":["rom"],)"
      R"("disk":["dsk","trd","scl"],"snapshot":["sna","z80","szx"],"tape":["tap","tzx","cdt","p","81","p81"]},)"
      R"("id":"zx-spectrum-48k","keyboard":[{"id":"caps_shift","label":"CAPS SHIFT"},{"id":"z","label":"Z"},)";
  EXPECT_EQ(spectrum.substr(0, expected_start.size()), expected_start);
  const std::string expected_end =
      R"({"id":"n","label":"N"},{"id":"b","label":"B"}],"pixel_formats":["xrgb8888"],"sample_rate":44100,)"
      R"("tape_blocks":true})";
  ASSERT_GE(spectrum.size(), expected_end.size());
  EXPECT_EQ(spectrum.substr(spectrum.size() - expected_end.size()), expected_end);
  EXPECT_EQ(nlohmann::json::parse(spectrum)["keyboard"].size(), 40u);
  std::string scorpion = info("scorpion-zs256", status);
  ASSERT_EQ(status, PLENA_STATUS_OK);
  // Only the id may differ between models: once its 14 characters are swapped for the 48K id, both
  // texts must be identical.
  scorpion.replace(scorpion.find("scorpion-zs256"), 14, "zx-spectrum-48k");
  EXPECT_EQ(scorpion, spectrum);
  std::size_t length = 0;
  // Ids are matched with their case, and the error is read without an instance because none exists
  // here.
  EXPECT_EQ(api.machine_info("ZX-Spectrum-48K", nullptr, &length), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_STREQ(api.last_error(nullptr), "maquina desconocida");
}

TEST(SpectrumCore, CreateAsksTheHostInOrder) {
  SpectrumHost host = host_with_48k_rom();
  SpectrumCore core("zx-spectrum-48k", host);
  ASSERT_EQ(core.status(), PLENA_STATUS_OK) << plena_core_entry_spectrum()->last_error(nullptr);
  // The order is part of the check. In CreateRefusals a bad or absent ROM stops the list after 7,
  // so request 5 follows only once the ROM has been accepted.
  EXPECT_EQ(host.requests, (std::vector<std::uint32_t>{3, 4, 7, 5}));
  EXPECT_EQ(host.rom_names, (std::vector<std::string>{"spectrum.rom"}));
  ASSERT_TRUE(host.audio.has_value());
  EXPECT_EQ(host.audio->sample_rate, 44100u);
  EXPECT_EQ(host.audio->channels, 1u);
  ASSERT_TRUE(host.geometry.has_value());
  EXPECT_EQ(host.geometry->width, 352u);
  EXPECT_EQ(host.geometry->height, 296u);
  EXPECT_EQ(host.geometry->max_width, 352u);
  EXPECT_EQ(host.geometry->max_height, 296u);
  // 352 / 296 is 1.189189..., which misses this tolerance by far, so the core must report the
  // ratio rounded to four decimals.
  EXPECT_NEAR(host.geometry->aspect, 1.1892, 1e-9);
}

// Each row breaks one condition of create. The request lists show how early the refusal comes: a
// missing callback or a foreign machine id ends it before any request, a ROM problem only after 3,
// 4 and 7.
TEST(SpectrumCore, CreateRefusals) {
  struct Row {
    const char* name;
    const char* id;
    bool callback;
    // Zero means that the host has no such ROM at all, which gives a different message from a ROM
    // of the wrong size.
    std::size_t rom_size;
    plena_status status;
    std::string message;
    std::vector<std::uint32_t> requests;
  };
  const std::vector<Row> rows = {
      {"no callback",
       "zx-spectrum-48k",
       false,
       0x4000,
       PLENA_STATUS_UNSUPPORTED,
       "el programa no acepta el formato XRGB8888",
       {}},
      {"another core's machine",
       "zx81",
       true,
       0x4000,
       PLENA_STATUS_INVALID_ARGUMENT,
       "el core 'sinclair-spectrum' no implementa 'zx81'",
       {}},
      {"short rom",
       "zx-spectrum-48k",
       true,
       100,
       PLENA_STATUS_BIOS_MISSING,
       "spectrum.rom: tiene 100 bytes, se esperan 16384",
       {3, 4, 7}},
      {"no rom", "zx-spectrum-48k", true, 0, PLENA_STATUS_BIOS_MISSING, "BIOS faltante: spectrum.rom", {3, 4, 7}},
  };
  const plena_core_api& api = *plena_core_entry_spectrum();
  // The 48K definition goes with every row, even the one for zx81, so that row is refused for its
  // id and not for a faulty definition.
  const std::string definition = shipped_definition("zx-spectrum-48k").dump();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SpectrumHost host;
    if (row.rom_size != 0) host.roms["spectrum.rom"] = std::vector<std::uint8_t>(row.rom_size, 0);
    const plena_create_params params{row.id, definition.c_str(), row.callback ? &SpectrumHost::callback : nullptr,
                                     &host};
    // Starts as null and must still be null after a refusal, so a caller has nothing to destroy.
    plena_instance* instance = nullptr;
    EXPECT_EQ(api.create(&params, &instance), row.status);
    EXPECT_EQ(instance, nullptr);
    EXPECT_EQ(api.last_error(nullptr), row.message);
    EXPECT_EQ(host.requests, row.requests);
  }
}

// Each ROM group lists its own 16 KB image first and a shared 32 KB image second. With only the
// shared one on the host, each group must take its own half: offset 0 gives 0x11 and offset 0x4000
// gives 0x22. A loader that took the start of the image for both would give 0x11 twice.
TEST(SpectrumCore, OneImageServesEveryRomGroup) {
  auto config = read_definition(shipped_definition("pentagon-128k"));
  ASSERT_TRUE(config.has_value());
  nlohmann::json sources = config->rom_sources;
  EXPECT_EQ(sources, nlohmann::json::parse(R"([["128p-0.rom","pent-es.rom"],["128p-1.rom","pent-es.rom"]])"));
  SpectrumHost host;
  std::vector<std::uint8_t> both(0x8000, 0x11);
  std::fill(both.begin() + 0x4000, both.end(), 0x22);
  host.roms["pent-es.rom"] = both;
  const sdk::HostLink link{&SpectrumHost::callback, &host};
  auto banks = sdk::load_bios_images(config->rom_sources, link, 0x8000);
  ASSERT_TRUE(banks.has_value());
  EXPECT_EQ((*banks)[0], 0x11);
  EXPECT_EQ((*banks)[0x4000], 0x22);
}

TEST(SpectrumCore, MemoryPeekPokeAndFrames) {
  SpectrumHost host = host_with_48k_rom();
  SpectrumCore core("zx-spectrum-48k", host);
  ASSERT_EQ(core.status(), PLENA_STATUS_OK);
  const plena_core_api& api = core.api();
  plena_memory_view view{};
  EXPECT_EQ(api.memory(core.get(), 1, &view), PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(core.error(), "el ZX Spectrum no tiene memoria de guardado propia");
  ASSERT_EQ(api.memory(core.get(), 3, &view), PLENA_STATUS_OK);
  // The screen is 6144 bytes of pixels plus 768 of attributes.
  EXPECT_EQ(view.size, 6912u);
  ASSERT_EQ(api.memory(core.get(), 2, &view), PLENA_STATUS_OK);
  EXPECT_EQ(view.size, 3u * 16384);
  std::uint8_t byte = 0;
  // The address parameter is wider than 16 bits, so the first value past 0xFFFF must be refused
  // and not wrapped to 0.
  EXPECT_EQ(api.peek(core.get(), 0x10000, &byte), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(core.error(), "peek: direccion mayor que 0xFFFF");
  // Address 0 is ROM on the 48K; poke reports that instead of dropping the write in silence.
  EXPECT_EQ(api.poke(core.get(), 0, 1), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(core.error(), "poke: la direccion no es RAM");
  ASSERT_EQ(api.poke(core.get(), 0x8000, 0x5A), PLENA_STATUS_OK);
  ASSERT_EQ(api.peek(core.get(), 0x8000, &byte), PLENA_STATUS_OK);
  EXPECT_EQ(byte, 0x5A);
  ASSERT_EQ(api.peek(core.get(), 0x0000, &byte), PLENA_STATUS_OK);
  // The first byte of the looping ROM, DI, which shows that peek reads ROM although poke cannot
  // change it.
  EXPECT_EQ(byte, 0xF3);
  const std::uint64_t before = core.registers()["frame"];
  ASSERT_EQ(api.run_frame(core.get()), PLENA_STATUS_OK);
  EXPECT_EQ(core.registers()["frame"], before + 1);
  const std::string registers = core.text(api.registers);
  EXPECT_EQ(registers.substr(0, 6), R"({"af":)");
  // Registers come as text in a fixed order, so positions are compared and not parsed values.
  EXPECT_LT(registers.find("\"iff1\""), registers.find("\"im\""));
  plena_video_frame frame{};
  ASSERT_EQ(api.video(core.get(), &frame), PLENA_STATUS_OK);
  EXPECT_EQ(frame.width, 352u);
  // The pitch is in bytes, at four per XRGB8888 pixel.
  EXPECT_EQ(frame.pitch, 352u * 4);
  plena_audio_buffer audio{};
  ASSERT_EQ(api.audio(core.get(), &audio), PLENA_STATUS_OK);
  EXPECT_EQ(audio.channels, 1u);
  // A frame of 69888 T-states at 3.5 MHz lasts 19.968 ms, about 880.6 samples at 44100 Hz, so 880
  // is the least a whole frame can give.
  EXPECT_GE(audio.frame_count, 880u);
  // A power cycle clears RAM; a soft reset keeps it.
  ASSERT_EQ(api.reset(core.get(), 0), PLENA_STATUS_OK);
  ASSERT_EQ(api.peek(core.get(), 0x8000, &byte), PLENA_STATUS_OK);
  EXPECT_EQ(byte, 0x5A);
  ASSERT_EQ(api.reset(core.get(), 1), PLENA_STATUS_OK);
  ASSERT_EQ(api.peek(core.get(), 0x8000, &byte), PLENA_STATUS_OK);
  EXPECT_EQ(byte, 0x00);
  // Only 0 (soft) and 1 (power cycle) are accepted as kinds of reset.
  EXPECT_EQ(api.reset(core.get(), 2), PLENA_STATUS_INVALID_ARGUMENT);
}

TEST(SpectrumCore, TraceLinesHave146Characters) {
  SpectrumHost host = host_with_48k_rom();
  SpectrumCore core("zx-spectrum-48k", host);
  ASSERT_EQ(core.status(), PLENA_STATUS_OK);
  std::vector<std::string> lines;
  // The table takes a plain function pointer, so the lambda captures nothing and reaches the
  // vector through the user pointer.
  const plena_trace_fn collect = [](void* user, const char* text, std::size_t length) {
    auto& out = *static_cast<std::vector<std::string>*>(user);
    // One frame runs thousands of instructions; the first three lines are enough to check the
    // format.
    if (out.size() < 3) out.emplace_back(text, length);
  };
  ASSERT_EQ(core.api().trace(core.get(), collect, &lines), PLENA_STATUS_OK);
  core.run_frames(1);
  // Detaches the callback while the vector is still alive: lines is declared after core and so is
  // destroyed before it.
  ASSERT_EQ(core.api().trace(core.get(), nullptr, nullptr), PLENA_STATUS_OK);
  ASSERT_EQ(lines.size(), 3u);
  for (const std::string& line : lines) {
    EXPECT_EQ(line.size(), 146u);
    // The line arrives without its newline, which is left to the receiver to add.
    EXPECT_EQ(line.find('\n'), std::string::npos);
  }
}

TEST(SpectrumCore, InputDevicesAndPorts) {
  SpectrumHost host = host_with_48k_rom();
  SpectrumCore core("zx-spectrum-48k", host);
  ASSERT_EQ(core.status(), PLENA_STATUS_OK);
  const plena_core_api& api = core.api();
  std::array<plena_input_device, 4> devices{};
  // In and out parameter: it goes in as the room available and comes back as the number of
  // devices. The refused call leaves 3 in it, which is just what the second call needs to succeed.
  std::uint32_t count = 2;
  EXPECT_EQ(api.input_devices(core.get(), devices.data(), &count), PLENA_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(core.error(), "input_devices: hace falta lugar para 3 elementos");
  ASSERT_EQ(api.input_devices(core.get(), devices.data(), &count), PLENA_STATUS_OK);
  EXPECT_STREQ(devices[0].id, "keyboard");
  EXPECT_EQ(devices[0].kind, 2u);
  EXPECT_STREQ(devices[1].id, "kempston");
  EXPECT_STREQ(devices[2].id, "none");
  EXPECT_STREQ(devices[2].label, "Ninguno");
  plena_input_state state{};
  // The port number is checked before the state is used; ports 0 to 2 are the ones the core
  // serves.
  EXPECT_EQ(api.set_input(core.get(), 3, &state), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(core.error(), "set_input: el Spectrum no tiene el puerto 3");
}

TEST(SpectrumCore, Options) {
  SpectrumHost host = host_with_48k_rom();
  SpectrumCore core("zx-spectrum-48k", host);
  ASSERT_EQ(core.status(), PLENA_STATUS_OK);
  const plena_core_api& api = core.api();
  EXPECT_EQ(core.text(api.options), R"([{"id":"fast_load","value":true},{"id":"tape_auto_play","value":true},)"
                                    R"({"id":"tape_sound","value":true},{"id":"joystick1","value":"kempston"},)"
                                    R"({"id":"joystick2","value":"none"}])");
  struct Row {
    const char* id;
    const char* value;
    plena_status status;
    std::string message;
  };
  // Values are JSON text, which separates three failures: "tru" does not parse, "1" parses but is
  // no boolean, and a joystick name needs its inner quotes. The joystick number may have one
  // leading zero, so joystick02 is port 2, while 0, 3, 001 and 1a are unknown options.
  const std::vector<Row> rows = {
      {"fast_load_disk", "true", PLENA_STATUS_OPTION_INVALID, "opcion desconocida: fast_load_disk"},
      {"fast_load", "1", PLENA_STATUS_OPTION_INVALID, "fast_load: debe ser true o false"},
      {"fast_load", "tru", PLENA_STATUS_OPTION_INVALID, "valor JSON invalido para la opcion fast_load"},
      {"joystick1", "\"x\"", PLENA_STATUS_OPTION_INVALID, "joystick no valido para el puerto 1: \"x\""},
      {"joystick1", "3", PLENA_STATUS_OPTION_INVALID, "joystick no valido para el puerto 1: 3"},
      {"joystick3", "\"none\"", PLENA_STATUS_OPTION_INVALID, "opcion desconocida: joystick3"},
      {"joystick0", "\"none\"", PLENA_STATUS_OPTION_INVALID, "opcion desconocida: joystick0"},
      {"joystick001", "\"none\"", PLENA_STATUS_OPTION_INVALID, "opcion desconocida: joystick001"},
      {"joystick1a", "\"none\"", PLENA_STATUS_OPTION_INVALID, "opcion desconocida: joystick1a"},
      {"joystick02", "\"sinclair1\"", PLENA_STATUS_OK, ""},
      {"fast_load", "false", PLENA_STATUS_OK, ""},
      {"joystick1", "\"none\"", PLENA_STATUS_OK, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.id) + " " + row.value);
    // Starts at a value the core would not write, so the 0 checked below proves that it was set.
    std::uint8_t needs_reset = 7;
    EXPECT_EQ(api.set_option(core.get(), row.id, row.value, &needs_reset), row.status);
    if (row.status == PLENA_STATUS_OK) {
      EXPECT_EQ(needs_reset, 0);
    } else {
      EXPECT_EQ(core.error(), row.message);
    }
  }
  // The rows share one instance, so this shows their sum: the three accepted ones took effect and
  // the refused ones left no trace.
  EXPECT_EQ(core.text(api.options), R"([{"id":"fast_load","value":false},{"id":"tape_auto_play","value":true},)"
                                    R"({"id":"tape_sound","value":true},{"id":"joystick1","value":"none"},)"
                                    R"({"id":"joystick2","value":"sinclair1"}])");
}

}  // namespace
}  // namespace plena::cores::spectrum

/*
 * Drives the core through its C function table against a recording host, which keeps the requests,
 * ROM names, geometry and audio format it was given. The checks run from the palette arithmetic
 * through creation and its refusals to a full C-BIOS start-up compared with a reference picture. A
 * refused creation is read back with last_error(nullptr), while errors of a created core are read
 * from the core itself. The tests that need the C-BIOS images skip when the host cannot be given
 * them; the refusal test depends on a host that starts without them.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "cores/msx/cbios_machines.hpp"
#include "cores/msx/msx_family.hpp"
#include "cores/msx/tms9918.hpp"
#include "sdk/core_adapter.hpp"
#include "support/core_host.hpp"
#include "support/picture.hpp"
#include "support/testdata.hpp"

namespace plena::cores::msx {
namespace {

using plena::test::CoreInstance;
using plena::test::RecordingHost;

const plena_core_api& api() { return *plena_core_entry_msx(); }

nlohmann::json cbios_definition() { return test::cbios_definition(test::Cbios::msx1); }

bool add_cbios(RecordingHost& host) { return test::add_cbios(host, test::Cbios::msx1); }

TEST(MsxCore, Palette) {
  auto palette = make_tms_palette(54, 54);
  EXPECT_EQ(palette[4], 0x5358E0u);
  EXPECT_EQ(palette[15], 0xF9FFF8u);
  // Colours are 0xRRGGBB. Against the first call, colour 4 loses red (0x53 to 0x4B) and blue (0xE0
  // to 0xD7) and gains green (0x58 to 0x5E), so both arguments have to reach the result.
  EXPECT_EQ(make_tms_palette(75, 50)[4], 0x4B5ED7u);
}

TEST(MsxCore, CreateAsksTheHostInOrder) {
  RecordingHost host;
  if (!add_cbios(host)) PLENA_SKIP_ABSENT() << "cbios is not installed";
  CoreInstance core(api(), "msx-cf3000", host, cbios_definition());
  ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
  EXPECT_EQ(host.requests, (std::vector<std::uint32_t>{3, 4, 7, 7, 5}));
  EXPECT_EQ(host.rom_names, (std::vector<std::string>{"cbios_main_msx1.rom", "cbios_logo_msx1.rom"}));
  ASSERT_TRUE(host.geometry.has_value());
  EXPECT_EQ(host.geometry->width, 288u);
  EXPECT_EQ(host.geometry->height, 240u);
  EXPECT_DOUBLE_EQ(host.geometry->aspect, 1.2);
  EXPECT_EQ(host.audio->sample_rate, 44100u);
  EXPECT_EQ(host.audio->channels, 1u);
  const auto registers = core.registers();
  std::vector<std::string> keys;
  for (const auto& [key, value] : registers.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"af", "bc", "de", "frame", "frame_tstate", "hl", "i", "iff1", "im", "ix",
                                            "iy", "pc", "r", "slots", "sp"}));
  std::uint8_t byte = 0;
  EXPECT_EQ(api().peek(core.get(), 0x10000, &byte), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(core.error(), "peek: direccion mayor que 0xFFFF");
  ASSERT_EQ(api().peek(core.get(), 0, &byte), PLENA_STATUS_OK);
  // Address 0 holds BIOS ROM: the poke reports OK, yet the byte must not change. Writing byte + 1
  // guarantees a different value, since even 0xFF wraps to 0x00.
  EXPECT_EQ(api().poke(core.get(), 0, static_cast<std::uint8_t>(byte + 1)), PLENA_STATUS_OK);
  std::uint8_t after = 0;
  api().peek(core.get(), 0, &after);
  EXPECT_EQ(after, byte);
  EXPECT_EQ(api().reset(core.get(), 2), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(core.error(), "reset: argumento invalido");
}

TEST(MsxCore, CreateRefusals) {
  RecordingHost host;
  CoreInstance foreign(api(), "msx-foo", host, cbios_definition());
  EXPECT_EQ(foreign.status(), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_STREQ(api().last_error(nullptr), "el core 'msx' no implementa 'msx-foo'");
  // An unknown model has to be turned down before the host is asked for anything.
  EXPECT_TRUE(host.requests.empty());
  host.accept_pixel_format = false;
  CoreInstance refused(api(), "msx-cf3000", host, cbios_definition());
  EXPECT_EQ(refused.status(), PLENA_STATUS_UNSUPPORTED);
  EXPECT_STREQ(api().last_error(nullptr), "el programa no acepta el formato XRGB8888");
  // The refused pixel format ends creation at the first request, so no ROM is asked for.
  EXPECT_EQ(host.requests, (std::vector<std::uint32_t>{3}));
  host.accept_pixel_format = true;
  host.requests.clear();
  CoreInstance missing(api(), "msx-cf3000", host, cbios_definition());
  EXPECT_EQ(missing.status(), PLENA_STATUS_BIOS_MISSING);
  EXPECT_STREQ(api().last_error(nullptr), "BIOS faltante: cbios_main_msx1.rom");
  // An image of the wrong size gives the same status as an absent one; only the message tells the
  // two apart.
  host.roms["cbios_main_msx1.rom"] = std::vector<std::uint8_t>(100);
  CoreInstance small(api(), "msx-cf3000", host, cbios_definition());
  EXPECT_EQ(small.status(), PLENA_STATUS_BIOS_MISSING);
  EXPECT_STREQ(api().last_error(nullptr), "cbios_main_msx1.rom: tiene 100 bytes, se esperan 32768");
}

TEST(MsxCore, CbiosStartsTwiceTheSame) {
  std::vector<plena::test::Picture> pictures;
  for (int run = 0; run < 2; ++run) {
    // Host and core are built anew in each run, so nothing carries over from the first to the
    // second.
    RecordingHost host;
    if (!add_cbios(host)) PLENA_SKIP_ABSENT() << "cbios is not installed";
    CoreInstance core(api(), "msx-cf3000", host, cbios_definition());
    ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
    core.run_frames(300);
    plena_video_frame frame{};
    ASSERT_EQ(api().video(core.get(), &frame), PLENA_STATUS_OK);
    // The pitch is in bytes: four per XRGB8888 pixel, with no padding at the end of a row.
    EXPECT_EQ(frame.pitch, frame.width * 4);
    pictures.push_back(plena::test::picture_of(frame));
  }
  EXPECT_TRUE(pictures[0].pixels == pictures[1].pixels);
  // The "No cartridge found" text screen.
  EXPECT_TRUE(plena::test::matches_reference("cores/msx/cbios-msx1-text", pictures[0]));
}

}  // namespace
}  // namespace plena::cores::msx

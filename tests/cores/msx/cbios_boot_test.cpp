// C-BIOS boots on the test-only machines; the pictures were looked at before their CRCs
// were recorded. Skipped without Debian's cbios package.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <zlib.h>

#include "cores/msx/cbios_machines.hpp"
#include "cores/msx/core_fixture.hpp"
#include "cores/msx/msx_family.hpp"
#include "support/core_host.hpp"
#include "support/testdata.hpp"

namespace plena::cores::msx {
namespace {

using plena::test::CoreInstance;
using plena::test::RecordingHost;
using test::Cbios;

using test::api;

struct BootCase {
  Cbios kind;
  const char* model;
  const char* name;  // dump file stem under $PLENUMBRA_MSX_DUMP
  std::uint32_t logo_crc;  // after 120 frames
  std::uint32_t text_crc;  // after 300 frames
};

std::uint32_t frame_crc(const plena_video_frame& frame) {
  return static_cast<std::uint32_t>(
      ::crc32(0, reinterpret_cast<const Bytef*>(frame.pixels), frame.width * frame.height * 4));
}

void dump(const plena_video_frame& frame, const std::string& name) {
  const char* folder = std::getenv("PLENUMBRA_MSX_DUMP");
  if (folder == nullptr) return;
  const std::string path = std::string(folder) + "/" + name + ".raw";
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(frame.pixels, 4, std::size_t{frame.width} * frame.height, file);
    std::fclose(file);
  }
}

// The logo in a bitmap mode, then the "No cartridge found" text screen.
TEST(CbiosBoot, TheMsx2MachinesShowTheLogoThenTheirText) {
  for (const BootCase& c : {BootCase{Cbios::msx2, "msx-nms8250", "msx2", 0xC8F07001, 0x1E961691},
                            BootCase{Cbios::msx2plus, "msx-phc70fd2", "msx2plus", 0xC8F07001, 0x1E961691}}) {
    SCOPED_TRACE(c.name);
    RecordingHost host;
    if (!test::add_cbios(host, c.kind)) PLENA_SKIP_ABSENT() << "cbios is not installed";
    CoreInstance core(api(), c.model, host, test::cbios_definition(c.kind));
    ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
    ASSERT_TRUE(host.geometry.has_value());
    EXPECT_EQ(host.geometry->width, 576u);
    EXPECT_EQ(host.geometry->height, 240u);
    EXPECT_DOUBLE_EQ(host.geometry->aspect, 1.2);
    core.run_frames(120);
    plena_video_frame frame{};
    ASSERT_EQ(api().video(core.get(), &frame), PLENA_STATUS_OK);
    EXPECT_EQ(frame.width, 576u);
    EXPECT_EQ(frame.height, 240u);
    EXPECT_EQ(frame.pitch, 576u * 4);
    dump(frame, std::string(c.name) + "-logo");
    EXPECT_EQ(frame_crc(frame), c.logo_crc);
    core.run_frames(180);
    ASSERT_EQ(api().video(core.get(), &frame), PLENA_STATUS_OK);
    dump(frame, std::string(c.name) + "-text");
    EXPECT_EQ(frame_crc(frame), c.text_crc);
  }
}

}  // namespace
}  // namespace plena::cores::msx

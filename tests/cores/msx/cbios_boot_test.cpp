// C-BIOS boots on the test-only machines; the reference pictures beside this test were
// looked at before they were kept. Skipped without Debian's cbios package.
#include <gtest/gtest.h>

#include "cores/msx/cbios_machines.hpp"
#include "cores/msx/core_fixture.hpp"
#include "cores/msx/msx_family.hpp"
#include "support/core_host.hpp"
#include "support/picture.hpp"
#include "support/testdata.hpp"

namespace plena::cores::msx {
namespace {

using plena::test::CoreInstance;
using plena::test::RecordingHost;
using test::Cbios;

using test::api;

// The logo in a bitmap mode, then the "No cartridge found" text screen.
TEST(CbiosBoot, TheMsx2MachinesShowTheLogoThenTheirText) {
  // Both models show the same pictures, so one reference serves both.
  for (const auto& [kind, model] :
       {std::pair{Cbios::msx2, "msx-nms8250"}, std::pair{Cbios::msx2plus, "msx-phc70fd2"}}) {
    SCOPED_TRACE(model);
    RecordingHost host;
    if (!test::add_cbios(host, kind)) PLENA_SKIP_ABSENT() << "cbios is not installed";
    CoreInstance core(api(), model, host, test::cbios_definition(kind));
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
    EXPECT_TRUE(plena::test::matches_reference("cores/msx/cbios-msx2-logo", plena::test::picture_of(frame)));
    core.run_frames(180);
    ASSERT_EQ(api().video(core.get(), &frame), PLENA_STATUS_OK);
    EXPECT_TRUE(plena::test::matches_reference("cores/msx/cbios-msx2-text", plena::test::picture_of(frame)));
  }
}

}  // namespace
}  // namespace plena::cores::msx

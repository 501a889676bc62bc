#include "frontend/input_router.hpp"

#include <gtest/gtest.h>

namespace plena::frontend {
namespace {

// A host mouse driving the machine's mouse on core port 0, the picture shown at twice its size.
struct MousePass {
  InputRouter router;
  InputBlock block;
  std::mutex mutex;
  std::vector<std::uint32_t> ports{0};
  std::vector<std::uint8_t> kinds{device_kind_mouse};
  config::PointerSettings pointer;

  PointerMotion run() {
    InputPassSources sources;
    sources.joystick_ports = ports;
    sources.port_kinds = kinds;
    sources.mouse_port = 0;
    sources.pointer = &pointer;
    sources.picture = PictureLayout{{0, 0, 320, 240}, {0, 0, 640, 480}, 1.0f, 320, 240};
    block = InputBlock{};
    router.pass(sources, block, mutex, nullptr);
    return block.motion[0];
  }
};

TEST(InputRouter, MouseMotionReachesTheMachineOnlyWhileCapturedAndOnlyOnce) {
  MousePass pass;
  pass.router.add_mouse_motion(40, 20);
  EXPECT_EQ(pass.run().dx, 0) << "motion before the capture is the host's";

  pass.router.set_mouse_captured(true);
  pass.router.add_mouse_motion(40, 20);
  const PointerMotion moved = pass.run();
  EXPECT_GT(moved.dx, 0);
  EXPECT_GT(moved.dy, 0);
  EXPECT_EQ(pass.run().dx, 0) << "the motion was spent by the pass before";

  // Releasing the mouse drops what it gathered; so does a pass with no machine to feed.
  pass.router.add_mouse_motion(40, 20);
  pass.router.set_mouse_captured(false);
  pass.router.set_mouse_captured(true);
  EXPECT_EQ(pass.run().dx, 0);
  pass.router.add_mouse_motion(40, 20);
  pass.router.drop_mouse_motion();
  EXPECT_EQ(pass.run().dx, 0);
  EXPECT_TRUE(pass.router.mouse_captured());
}

}  // namespace
}  // namespace plena::frontend

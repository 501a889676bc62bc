// Save-state slot names, the slot scan, screenshots and the shown frame as a picture.
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "support/pil_image.hpp"

#include "frontend/screen_image.hpp"
#include "frontend/window_app_fixture.hpp"
#include "util/file_io.hpp"

namespace plena::frontend {
namespace {

// Checks how a shown frame becomes a picture file or clipboard image, and how save-state slots are
// named and found on disk. The first tests call the encoding and cropping functions directly with
// uniform grey frames; the later ones drive a started app through its hotkeys and compare files
// and status texts. Those that save the machine's picture first run the app until a frame has
// arrived, since a screenshot before that is refused. All files lie below the fixture's temporary
// root, in folders named after the running machine.
VideoFrame solid_frame(std::uint32_t width, std::uint32_t height, double aspect) {
  VideoFrame frame;
  frame.width = width;
  frame.height = height;
  frame.pitch = width * 4;
  frame.pixel_format = 1;
  frame.aspect = aspect;
  frame.pixels.assign(std::size_t{frame.pitch} * height, 0x40);
  return frame;
}

// Width and height from a BMP file's header (height positive: bottom-up).
std::pair<std::int32_t, std::int32_t> bmp_size(const std::vector<std::uint8_t>& bmp) {
  std::int32_t width = 0, height = 0;
  // Width and height occupy bytes 18 to 25, so 26 bytes are the least that can be read. Anything
  // shorter yields 0 x 0, which matches no expected size.
  if (bmp.size() >= 26) {
    std::memcpy(&width, bmp.data() + 18, 4);
    std::memcpy(&height, bmp.data() + 22, 4);
  }
  return {width, height};
}

TEST(EncodeWithAspect, WidensOrHeightensOneAxisBySnappedFactors) {
  struct Case {
    std::uint32_t width, height;
    double aspect;
    std::int32_t out_width, out_height;
  } const cases[] = {
      {768, 272, 1.3032, 768, 544},  // pixels half as high as wide: the factor 2.17 snaps to 2
      {352, 296, 1.1892, 352, 296},  // square pixels
      {320, 240, 1.3333, 320, 240},  // within 10 % of 1
      {160, 200, 1.6, 320, 200},     // pixels twice as wide
      {320, 240, 0.0, 320, 240},     // no aspect: as it is
  };
  // The factor is the wanted aspect divided by width / height. For 160 x 200 that is 1.6 / 0.8 =
  // 2, so the width doubles. For 768 x 272 it is 1.3032 / 2.82, below 1, so the height grows by
  // the inverse instead. In these cases no axis shrinks, so no pixels are lost.
  for (const Case& c : cases) {
    auto bmp = encode_with_aspect(c.aspect, c.width, c.height, solid_frame(c.width, c.height, c.aspect));
    ASSERT_TRUE(bmp.has_value()) << bmp.error();
    EXPECT_EQ(bmp_size(*bmp), std::make_pair(c.out_width, c.out_height)) << c.width << "x" << c.height;
  }
}

TEST(EncodeWithAspect, UnusableFrameIsAnError) {
  VideoFrame frame = solid_frame(4, 4, 1.0);
  // Size, pitch and bytes stay valid, so the format alone has to cause the error.
  frame.pixel_format = 7;
  EXPECT_FALSE(encode_with_aspect(1.0, 4, 4, frame).has_value());
}

TEST(VisibleRect, BorderStopsAtTheFrameEdges) {
  // A border of 60 would start at 8 - 60 and 4 - 60, below zero, and end at 368 and 294, past the
  // frame. The rectangle's fields are unsigned, so the start has to be limited before it is
  // stored.
  const ScreenCrop crop{8, 4, 300, 230, 60, true};
  const CropRect cut = visible_rect(crop, 320, 240);
  EXPECT_EQ(cut.x, 0u);
  EXPECT_EQ(cut.y, 0u);
  EXPECT_EQ(cut.width, 320u);
  EXPECT_EQ(cut.height, 240u);
  // Here the border fits on every side: 48 - 8 = 40, 256 + 16 = 272 and 192 + 16 = 208.
  const CropRect inner = visible_rect(ScreenCrop{48, 48, 256, 192, 8, true}, 352, 296);
  EXPECT_EQ(inner.x, 40u);
  EXPECT_EQ(inner.y, 40u);
  EXPECT_EQ(inner.width, 272u);
  EXPECT_EQ(inner.height, 208u);
}

class SlotsApp : public StartedApp {
 protected:
  std::filesystem::path states() const { return root.path() / "states" / "test-pattern"; }
  std::filesystem::path shots() const { return root.path() / "screenshots" / "test-pattern"; }
  // Runs the app until its front frame has a width, then checks that it is the 320-pixel frame
  // expected here. A failed ASSERT leaves only this helper; the calling test goes on.
  void take_a_frame() {
    frames_until(app, [&] { return app.running_session()->frame_buffers.front_frame().width != 0; });
    ASSERT_EQ(app.running_session()->frame_buffers.front_frame().width, 320u);
  }
};

TEST_F(SlotsApp, SlotPathsAreNamedAfterTheContent) {
  EXPECT_EQ(app.slots().folder(), states());
  EXPECT_EQ(app.slots().path("Demo", 3), states() / "Demo.3.state");
  // A name as long as a file system takes leaves room for the slot and the extension.
  const auto long_name = app.slots().path(std::string(255, 'n'), 3).filename().string();
  // 255 characters is the usual limit for one file name, so the name has to be cut to make room
  // for the 8 characters of ".3.state". The test asks that at least the first 200 survive.
  EXPECT_LE(long_name.size(), 255u);
  EXPECT_TRUE(long_name.starts_with(std::string(200, 'n')) && long_name.ends_with(".3.state")) << long_name;
  for (int slot = 1; slot <= 9; ++slot) {
    EXPECT_EQ(app.slots().path(app.content().current().keep_name, slot),
              states() / ("sin-contenido." + std::to_string(slot) + ".state"));
  }
}

TEST_F(SlotsApp, ScanSeesRegularFilesAndLinksToThem) {
  // Slots 2, 6 and 7 must count as free: a directory, a link to a directory and a link to nothing.
  // Slot 4 is a regular file and slot 5 a link to it, so both count as used.
  std::filesystem::create_directories(states() / "sin-contenido.2.state");
  ASSERT_TRUE(write_file(states() / "sin-contenido.4.state", std::string_view("x")).has_value());
  std::filesystem::create_symlink(states() / "sin-contenido.4.state", states() / "sin-contenido.5.state");
  std::filesystem::create_directory_symlink(states() / "sin-contenido.2.state", states() / "sin-contenido.6.state");
  std::filesystem::create_symlink(states() / "nada", states() / "sin-contenido.7.state");
  inside(app).slots().scan(app.content().current().content_name);
  // Slot n is at index n - 1, so slots 4 and 5 are the fourth and fifth entries.
  const std::array<bool, 9> expected = {false, false, false, true, true, false, false, false, false};
  EXPECT_EQ(app.slots().used(), expected);
  EXPECT_EQ(app.build_ui_model().slot_used, expected);
}

TEST_F(SlotsApp, ScreenshotIsTheShownFrameAsBmp) {
  // The status text is compared word for word, so the language has to be fixed first.
  set_current_ui_language(UiLanguage::en);
  take_a_frame();
  // Encoded before the hotkey and with no pass in between, so both pictures come from the same
  // front frame and can be compared byte for byte.
  const auto expected = encode_bmp(app.running_session()->frame_buffers.front_frame());
  ASSERT_TRUE(expected.has_value());
  app.run_hotkey(config::HotkeyAction::screenshot);
  const auto first = shots() / "sin-contenido-0001.bmp";
  const auto read = read_file(first, 1 << 20);
  ASSERT_TRUE(read.has_value()) << app.status().text();
  EXPECT_EQ(*read, *expected);
  EXPECT_EQ(app.status().text(), "screenshot: " + first.string());
  // The outside reading of the file is an extra check: when it returns nothing, the comparison is
  // skipped.
  if (const auto shape = test::pil_image_shape(first)) {
    EXPECT_EQ(*shape, "320 240 RGB");
  }
  // The next one takes the next number; a freed number is taken again.
  app.run_hotkey(config::HotkeyAction::screenshot);
  EXPECT_TRUE(std::filesystem::exists(shots() / "sin-contenido-0002.bmp"));
  // Number 2 still exists, so the next screenshot has to look for the lowest free number, not for
  // the one after the highest.
  std::filesystem::remove(first);
  app.run_hotkey(config::HotkeyAction::screenshot);
  EXPECT_TRUE(std::filesystem::exists(first));
}

TEST_F(SlotsApp, ScreenshotNeverWritesThroughALink) {
  take_a_frame();
  std::filesystem::create_directories(shots());
  // The link's target does not exist, so a check that follows links would take number 1 for free
  // and writing would create the target. The link itself has to count as taken, which moves the
  // screenshot on to number 2.
  std::filesystem::create_symlink(root.path() / "fuera.bmp", shots() / "sin-contenido-0001.bmp");
  app.run_hotkey(config::HotkeyAction::screenshot);
  EXPECT_FALSE(std::filesystem::exists(root.path() / "fuera.bmp"));
  EXPECT_TRUE(std::filesystem::exists(shots() / "sin-contenido-0002.bmp"));
}

TEST_F(SlotsApp, TenThousandScreenshotsAreTheLimit) {
  set_current_ui_language(UiLanguage::en);
  take_a_frame();
  inside(app).content().current().content_name = "Demo";
  std::filesystem::create_directories(shots());
  // One byte is enough, since only the names have to be taken. Each stream is a temporary that
  // closes its file at the end of the statement, so the loop does not pile up open files.
  for (int n = 1; n <= 9999; ++n) std::ofstream(shots() / fmt::format("Demo-{:04}.bmp", n)).put('x');
  app.run_hotkey(config::HotkeyAction::screenshot);
  // Four digits are a minimum width, so number 10000 is written with five. It is the last number
  // allowed, and the next attempt has to report the limit.
  EXPECT_TRUE(std::filesystem::exists(shots() / "Demo-10000.bmp"));
  app.run_hotkey(config::HotkeyAction::screenshot);
  EXPECT_EQ(app.status().text(), "could not save the screenshot: too many screenshots of this content");
}

// F9 as the window opens, before the machine's first frame has reached it: the status bar
// says there is no picture yet, which is no failure, and nothing is written; once the
// window shows the machine's picture the screenshot is taken.
TEST_F(SlotsApp, AScreenshotBeforeTheFirstFrameSaysThereIsNoPictureYet) {
  set_current_ui_language(UiLanguage::es);
  // No pass has taken a frame of the running machine yet.
  app.run_hotkey(config::HotkeyAction::screenshot);
  EXPECT_EQ(app.status().text(), "todavía no hay imagen que capturar: la máquina aún no mostró su primer cuadro");
  app.run_hotkey(config::HotkeyAction::copy_image);
  EXPECT_EQ(app.status().text(), "todavía no hay imagen que capturar: la máquina aún no mostró su primer cuadro");
  // Not even the folder may be created by the refused attempts.
  EXPECT_FALSE(std::filesystem::exists(shots()));
  take_a_frame();
  app.run_hotkey(config::HotkeyAction::screenshot);
  EXPECT_TRUE(std::filesystem::exists(shots() / "sin-contenido-0001.bmp")) << app.status().text();
}

TEST_F(SlotsApp, ClipboardPictureIsCutToTheScreenOnlyAtTheFullSize) {
  // The screen is smaller than the 320 x 240 frame on every side, which leaves margins for the cut
  // to remove.
  inside(app).host_window().set_video_definition(320, 240, ScreenRect{48, 48, 224, 144});
  change_preferences(app, [](config::UiPreferences& p) {
    p.border = config::BorderSize::small;  // 144 / 24 = 6 pixels of border
    p.aspect = config::AspectMode::square;
  });
  const VideoFrame frame = solid_frame(320, 240, 4.0 / 3.0);
  auto cut = app.host_window().frame_to_image(frame, true, app.settings().preferences());
  ASSERT_TRUE(cut.has_value());
  // 224 + 2 * 6 = 236 and 144 + 2 * 6 = 156. Square pixels keep the image at these counts, with no
  // stretching for the aspect.
  EXPECT_EQ(bmp_size(*cut), std::make_pair(236, 156));
  // The flag asks for the cut; without it the same frame keeps its margins.
  auto whole = app.host_window().frame_to_image(frame, false, app.settings().preferences());
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(bmp_size(*whole), std::make_pair(320, 240));
  // Another video mode is never cut.
  auto other = app.host_window().frame_to_image(solid_frame(256, 192, 4.0 / 3.0), true, app.settings().preferences());
  ASSERT_TRUE(other.has_value());
  EXPECT_EQ(bmp_size(*other), std::make_pair(256, 192));
  // In full screen the border is 1/64 of the screen's height: 2 pixels.
  app.run_hotkey(config::HotkeyAction::fullscreen);
  // The frame and preferences are the same as in the first call; only the window's state has
  // changed. 144 / 64 is 2.25, cut to 2, so the size is 224 + 4 by 144 + 4.
  auto full = app.host_window().frame_to_image(frame, true, app.settings().preferences());
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(bmp_size(*full), std::make_pair(228, 148));
}

}  // namespace
}  // namespace plena::frontend

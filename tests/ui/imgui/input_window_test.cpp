/*
 * Checks the input settings window, which edits a config::InputEditor in place and hands back a
 * result when OK is accepted. Most tests draw the window alone through the fixture, whose frames
 * helper gathers the results and whose click helpers spread a click over three frames. The last
 * test draws the whole front end instead, to see the result arrive in pending_input. Expected
 * labels are Spanish, and the text after ### gives an item its ImGui identity.
 */
#include <algorithm>
#include <array>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "config/input_editor.hpp"
#include "support/imgui_driver.hpp"
#include "ui/input_window_texts.hpp"

namespace plena::frontend {
namespace {

using test::ImGuiDriver;

// Builds an editor with the default mappings for a machine with port_count ports. It is marked
// open because accepting or cancelling clears that flag, which the tests check afterwards.
config::InputEditor make_editor(std::size_t port_count, const KeyboardLayout* layout = nullptr) {
  config::InputSettings settings;
  settings.layout = layout;
  config::InputEditor editor(config::default_joystick_mappings(), config::PointerSettings{}, port_count, settings,
                             config::InputBindings::defaults());
  editor.open = true;
  return editor;
}

// Holds one driver per test; a driver that did not start fails SetUp, and the test body is then
// skipped.
class InputWindow : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(driver.ok()) << driver.error(); }

  // Frames of the input window alone; the settings it handed back.
  std::vector<config::InputEditorResult> frames(config::InputEditor& editor, int count = 1) {
    // Gathers results in frame order, so a test can tell no answer from one answer or from
    // several.
    std::vector<config::InputEditorResult> results;
    for (int i = 0; i < count; ++i) {
      driver.raw_frame([&] {
        if (auto result = driver.ui().input_window(editor)) results.push_back(std::move(*result));
      });
    }
    return results;
  }

  // Clicks the middle of an item: one frame to hover, one to press, one to release. The list
  // returned holds what the hover and release frames gave.
  std::vector<config::InputEditorResult> click_at(config::InputEditor& editor, const LoggedItem& item) {
    driver.move_to((item.x0 + item.x1) / 2, (item.y0 + item.y1) / 2);
    auto results = frames(editor);
    driver.mouse_button(true);
    frames(editor);
    driver.mouse_button(false);
    for (auto& result : frames(editor)) results.push_back(std::move(result));
    return results;
  }

  // Rows share button labels, so nth picks one in the order find_all lists them, counted from 0. A
  // missing item fails the test and yields an empty list, so nothing is indexed out of range.
  std::vector<config::InputEditorResult> click(config::InputEditor& editor, std::string_view label,
                                               std::size_t nth = 0) {
    const auto items = driver.find_all(label);
    if (items.size() <= nth) {
      ADD_FAILURE() << "no item " << label << " #" << nth;
      return {};
    }
    return click_at(editor, items[nth]);
  }

  ImGuiDriver driver;
};

TEST_F(InputWindow, KeyboardSetsOnOnePortBlockOk) {
  auto editor = make_editor(2);
  // Mappings 0 and 2 are key sets A and C, as the message below names them; on one port they
  // conflict.
  editor.mappings[0].port = 1;
  editor.mappings[2].port = 1;
  frames(editor, 3);
  EXPECT_EQ(editor.port_conflict_text(),
            "Juego de teclas A y Juego de teclas C van al mismo puerto: elegí otro para uno de los dos.");
  // While the conflict stands, OK hands back nothing and the window stays open.
  EXPECT_TRUE(click(editor, "OK###text165").empty());
  EXPECT_TRUE(editor.open);

  // Set C moves away, but set A stays on port 1 together with both gamepads, so sharing is refused
  // only between key sets.
  editor.mappings[2].port = 0;
  editor.mappings[4].port = 1;
  editor.mappings[5].port = 1;  // two gamepads may share a port
  frames(editor);
  const auto results = click(editor, "OK###text165");
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].mappings[5].port, 1);
  EXPECT_FALSE(editor.open);
}

TEST_F(InputWindow, PortsPastTheMachinesAreMarkedAndStillChosen) {
  auto editor = make_editor(2);
  editor.device = 4;  // a gamepad: its check box sits one line under the port combo
  frames(editor, 3);
  const auto below = driver.find("La palanca izquierda también mueve###text191");
  ASSERT_TRUE(below);
  const float line = 13 + 2 * 3 + 4;  // the 13-pixel font, frame padding 3, item spacing 4
  // The combo is reached by position: a line is 13 + 6 + 4 = 23 pixels, so the check box's
  // rectangle is moved up by that much. click_at aims at the middle, 205 pixels right of the check
  // box's left edge.
  LoggedItem combo = *below;
  combo.x0 = below->x0 + 200;
  combo.x1 = combo.x0 + 10;
  combo.y0 -= line;
  combo.y1 -= line;
  click_at(editor, combo);
  // The opened list needs a frame of its own before its entries can be found.
  frames(editor);
  ASSERT_TRUE(driver.find("Puerto 2##port2"));
  click(editor, "Puerto 3 (esta máquina no lo tiene)##port3");
  // The choice is stored as 3 although the machine has two ports.
  EXPECT_EQ(editor.mappings[4].port, 3);
}

TEST_F(InputWindow, ChangeCapturesMovesAndPageChangeCancels) {
  auto editor = make_editor(2);
  frames(editor, 3);
  // All rows still show Change here, so number 0 is row 0.
  click(editor, "Cambiar###text196", 0);
  frames(editor);
  ASSERT_TRUE(editor.capturing);
  EXPECT_EQ(editor.row, 0u);
  EXPECT_EQ(driver.find_all("Cancelar###text166").size(), 2u);  // the row's and the window's

  // Choosing another row moves the capture there without cancelling first. Rows 1, 2 and 3 are now
  // numbers 0, 1 and 2 among the Change buttons, hence row 3.
  click(editor, "Cambiar###text196", 2);  // the fourth row now that the first shows Cancel
  frames(editor);
  ASSERT_TRUE(editor.capturing);
  EXPECT_EQ(editor.row, 3u);

  std::array<bool, config::scancode_count> keys{};
  // The first call sees no key held and the second sees Q down, so Q counts as a fresh press.
  editor.capture_key(keys, {});
  keys[SDL_SCANCODE_Q] = true;
  EXPECT_TRUE(editor.capture_key(keys, {}));
  frames(editor);
  EXPECT_FALSE(editor.capturing);
  // Row 3 is the first set's right direction, so that is the field the key lands in.
  EXPECT_EQ(editor.mappings[0].right, (config::InputSource{config::InputSourceKind::key, SDL_SCANCODE_Q}));

  // With the capture over, every row shows Change again and number 1 is simply row 1.
  click(editor, "Cambiar###text196", 1);
  frames(editor);
  ASSERT_TRUE(editor.capturing);
  click(editor, fmt::format("{}##pointer", "Ratón y palanca analógica"));
  frames(editor);
  EXPECT_FALSE(editor.capturing);
  EXPECT_TRUE(editor.pointer_page);
  // The mouse page: the table's header row (its own colour), no rows.
  EXPECT_TRUE(driver.find_all("Cambiar###text196").empty());
  const auto pixels = driver.read_pixels();
  ASSERT_NE(pixels, nullptr);
  bool header = false;
  // Both loops stop at the first pixel of the header's colour.
  for (int y = 0; y < pixels->h && !header; ++y) {
    for (int x = 0; x < pixels->w && !header; ++x) header = test::pixel_at(*pixels, x, y) == test::Rgb{199, 222, 250};
  }
  EXPECT_TRUE(header);
}

TEST_F(InputWindow, OkFillsThePendingRecordCancelLeavesItEmpty) {
  UiModel model;
  driver.ui().input_state = make_editor(2);
  for (int i = 0; i < 3; ++i) driver.frame(model);
  driver.click("Cancelar###text166", model);
  EXPECT_FALSE(driver.ui().input_state.open);
  EXPECT_FALSE(driver.ui().pending_input);

  // A fresh editor replaces the cancelled one. The changed sensitivity shows that the record
  // carries the edited values.
  driver.ui().input_state = make_editor(2);
  driver.ui().input_state.pointer.mouse_sensitivity = 150;
  for (int i = 0; i < 3; ++i) driver.frame(model);
  driver.click("OK###text165", model);
  ASSERT_TRUE(driver.ui().pending_input);
  EXPECT_EQ(driver.ui().pending_input->pointer.mouse_sensitivity, 150);
}

}  // namespace
}  // namespace plena::frontend

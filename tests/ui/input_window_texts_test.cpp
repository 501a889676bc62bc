/*
 * Checks the texts shown for an input editor's ports and buttons, and that assigning new settings
 * replaces the pending ones whole instead of merging them.
 */
#include "ui/input_window_texts.hpp"

#include <gtest/gtest.h>

namespace plena::frontend {
namespace {

config::InputEditor editor_with_ports() {
  config::InputEditor editor(config::default_joystick_mappings(), config::PointerSettings{}, 2, config::InputSettings{},
                             config::InputBindings::defaults());
  // Port 2 has to appear as a suffix in the label of mapping 1, while port 0 leaves mapping 4 with
  // its bare name.
  editor.mappings[1].port = 2;
  editor.mappings[4].port = 0;
  return editor;
}

TEST(InputWindowTexts, PortLabelsAndTextRows) {
  const auto editor = editor_with_ports();
  EXPECT_EQ(input_port_label(editor, 1), "Juego de teclas B  (puerto 2)");
  EXPECT_EQ(input_port_label(editor, 4), "Mando 1");
  EXPECT_EQ(input_port_label(editor, 8), "");
  EXPECT_EQ(input_text_row(UiText::input_change), "Cambiar###text196");
  EXPECT_EQ(input_text_row(UiText::chooser_ok), "OK###text165");
}

TEST(InputWindowTexts, AssignOverwritesOrEngages) {
  std::optional<config::InputEditorResult> pending;
  config::InputEditorResult first;
  first.save_scope = 2;
  first.pointer.stick = 1;
  assign_input_settings(pending, first);
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->save_scope, 2u);
  config::InputEditorResult second;
  second.pad_keys.sets[3][0].key1 = "a";
  assign_input_settings(pending, second);
  // second was never given a scope or a stick, so its defaults 1 and 0 must replace first's 2 and
  // 1.
  EXPECT_EQ(pending->save_scope, 1u);
  EXPECT_EQ(pending->pointer.stick, 0);
  EXPECT_EQ(pending->pad_keys.sets[3][0].key1, "a");
}

}  // namespace
}  // namespace plena::frontend

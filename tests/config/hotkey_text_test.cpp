/*
 * Checks the words shown for hotkeys and focus keys in Spanish and English. The text functions
 * read the current UI language, which lives outside the tests, so a test sets it before it asks
 * for a text, and the InLanguage fixture puts the earlier language back at the end. Chord texts
 * also take a function that names scancodes, so fixed names can stand in for the host's.
 */
#include <gtest/gtest.h>

#include "config/hotkey_text.hpp"
#include "defs/ui_language.hpp"

namespace plena::config {
namespace {

using A = HotkeyAction;

// Scancodes without a case get an empty name, so the texts expected for 82, 230 and 300 have to
// come from chord_text itself.
std::string_view fake_names(std::uint16_t scancode) {
  switch (scancode) {
    case 62: return "F5";
    case 66: return "F9";
    case 40: return "Return";
    default: return "";
  }
}

class InLanguage : public testing::Test {
 protected:
  // before_ is read while the fixture is built, ahead of the test body, so this restores the
  // language even after a failed expectation.
  ~InLanguage() override { set_current_ui_language(before_); }
  UiLanguage before_ = current_ui_language();
};

TEST_F(InLanguage, ChordTextsInSpanishAndEnglish) {
  const auto defaults = InputBindings::defaults();
  const auto chord = [&](HotkeyAction action) { return defaults.chords[static_cast<int>(action)]; };
  struct Case {
    UiLanguage language;
    KeyChord chord;
    const char* text;
  };
  const Case cases[] = {
      {UiLanguage::es, chord(A::power_cycle), "Mayús+F5"},
      {UiLanguage::en, chord(A::power_cycle), "Shift+F5"},
      {UiLanguage::es, chord(A::fullscreen), "Alt+Enter"},
      {UiLanguage::en, chord(A::copy_image), "Ctrl+F9"},
      {UiLanguage::en, {300, true, true, true}, "Ctrl+Alt+Shift+Key 300"},
      {UiLanguage::es, {300}, "Tecla 300"},
      {UiLanguage::es, {}, "(sin asignar)"},
      {UiLanguage::en, {}, "(unassigned)"},
      {UiLanguage::es, {82}, "Flecha arriba"},
      {UiLanguage::en, {230, true}, "Ctrl+Right Alt (AltGr)"},
  };
  for (const auto& c : cases) {
    set_current_ui_language(c.language);
    EXPECT_EQ(chord_text(c.chord, fake_names), c.text);
  }
}

TEST_F(InLanguage, ActionAndFocusKeyLabels) {
  set_current_ui_language(UiLanguage::es);
  EXPECT_EQ(hotkey_action_label(A::save_state), "Guardar estado");
  EXPECT_EQ(hotkey_action_label(A::turbo), "Turbo (mientras se mantiene apretada)");
  // 23 here and 5 below lie outside their enums; such values give an empty label.
  EXPECT_EQ(hotkey_action_label(static_cast<HotkeyAction>(23)), "");
  EXPECT_EQ(focus_key_label(FocusKey::print_screen), "Impr Pant");
  EXPECT_EQ(focus_key_option_text(FocusKey::scroll_lock), "Bloq Despl");
  EXPECT_EQ(focus_key_option_text(FocusKey::pause), "Pausa (aviso: es BREAK en el Atari 800, el Galaksija y el +2/+3)");
  EXPECT_EQ(focus_key_label(static_cast<FocusKey>(5)), "");
  set_current_ui_language(UiLanguage::en);
  EXPECT_EQ(hotkey_action_label(A::power_cycle), "Power off and on");
  EXPECT_EQ(focus_key_option_text(FocusKey::menu), "Menu (the application key)");
  EXPECT_EQ(focus_key_option_text(FocusKey::end),
            "End (warning: it is a key of the Lynx, the Specialist and the PMD-85)");
  // The language is English by now, so the loop proves an English label for each action; the
  // Spanish ones are sampled above.
  for (std::size_t i = 0; i < hotkey_action_count; ++i) {
    EXPECT_FALSE(hotkey_action_label(static_cast<HotkeyAction>(i)).empty()) << i;
  }
}

#ifdef PLENUMBRA_TEST_SDL_KEY_NAMES
TEST_F(InLanguage, KeyNamesComeFromSdl) {
  set_current_ui_language(UiLanguage::en);
  EXPECT_EQ(sdl_scancode_name(58), "F1");
  EXPECT_EQ(chord_text({58, true}), "Ctrl+F1");
}
#endif

}  // namespace
}  // namespace plena::config

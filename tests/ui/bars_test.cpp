/*
 * Checks what the toolbar, the status bar and the indicator line show, working from view models
 * alone. Each test fills or edits a model, hands it to a builder and compares the returned items
 * or strings. The interface language is state shared by all the text builders, so the tests that
 * switch it rely on the fixture for the English the others expect. Key names come from
 * fixed_key_name, which keeps the chords in the tooltips predictable.
 */
#include "ui/bars.hpp"

#include <string>

#include <gtest/gtest.h>

#include "english_interface.hpp"
#include "fixed_key_names.hpp"
#include "sample_models.hpp"
#include "ui/status_texts.hpp"

namespace plena::frontend {
namespace {

class BarsTest : public EnglishInterface {};

// Ages under a minute are counted in seconds; from 60 on they read as minutes and two-digit
// seconds. Minutes never roll over into hours: 4500 s is 75 × 60, so "75:00 ago".
TEST_F(BarsTest, TextBuilders) {
  EXPECT_EQ(format_age(0), "0 s ago");
  EXPECT_EQ(format_age(59), "59 s ago");
  EXPECT_EQ(format_age(60), "1:00 ago");
  EXPECT_EQ(format_age(65), "1:05 ago");
  EXPECT_EQ(format_age(3599), "59:59 ago");
  EXPECT_EQ(format_age(4500), "75:00 ago");

  // Speed 0 stands for no limit, not for a stopped machine.
  EXPECT_EQ(speed_label(1), "Normal");
  EXPECT_EQ(speed_label(0), "Unlimited");
  EXPECT_EQ(speed_label(20), "20x");

  // Fast loading takes the place of the percentage only at speed 1; with a multiplier such as 4
  // the multiplier is what shows, even while fast loading is on.
  EXPECT_EQ(format_fast_loading(1, false), "100%");
  EXPECT_EQ(format_fast_loading(1, true), "fast loading");
  EXPECT_EQ(format_fast_loading(4, true), "4x");

  EXPECT_EQ(format_fps(49.6), "50 fps");
  EXPECT_EQ(format_drive_activity(DriveView{.label = "Drive A", .side_b = true}), "Drive A spinning (side B)");
  EXPECT_EQ(format_drive_activity(DriveView{.label = "Drive B"}), "Drive B spinning");
}

TEST_F(BarsTest, TextBuildersFollowTheLanguage) {
  set_current_ui_language(UiLanguage::de);
  EXPECT_EQ(format_age(75), "vor 1:15");
  EXPECT_EQ(speed_label(0), "Unbegrenzt");
}

// The expected string spells out the whole layout: each item is its kind number, "s" marks a
// slider and "|" a separator before the item. The other toolbar tests index into this order, so
// moving an item means updating their indices too.
TEST_F(BarsTest, ToolbarHasElevenItemsInFiveGroups) {
  const auto items = build_toolbar(spectrum_model(), fixed_key_name);
  ASSERT_EQ(items.size(), 11u);
  std::string shape;
  for (const auto& item : items) {
    if (item.separator_before) shape += '|';
    shape += std::to_string(item.kind) + (item.type == ToolbarItemType::slider ? "s " : " ");
  }
  EXPECT_EQ(shape, "0 61 |2 3 |32 31 |50 15 7 |37 40s ");
  EXPECT_EQ(items[0].tooltip, "Open (F3)");
  EXPECT_EQ(items[1].tooltip, "Tape recorder");
  EXPECT_TRUE(items[1].enabled);
  EXPECT_EQ(items[2].tooltip, "Save state (F2)");
  EXPECT_EQ(items[6].tooltip, "Hardware");
}

// Items keep their positions when the state changes; only icon, tooltip and enabled flag follow
// it. By the layout above, index 1 is kind 61, index 5 is kind 31 (pause) and index 9 is kind 37
// (mute).
TEST_F(BarsTest, ToolbarFollowsPauseMuteAndTheDeck) {
  auto model = no_machine_model();
  auto items = build_toolbar(model, fixed_key_name);
  EXPECT_FALSE(items[1].enabled);
  EXPECT_EQ(items[5].icon, 4);
  EXPECT_EQ(items[5].tooltip, "Pause (F6)");
  EXPECT_EQ(items[9].icon, 9);
  EXPECT_EQ(items[9].tooltip, "Mute (Keypad *)");

  model.paused = true;
  model.preferences.muted = true;
  items = build_toolbar(model, fixed_key_name);
  EXPECT_EQ(items[5].icon, 5);
  EXPECT_EQ(items[5].tooltip, "Resume (F6)");
  EXPECT_EQ(items[9].icon, 10);
  EXPECT_EQ(items[9].tooltip, "Unmute (Keypad *)");
}

// 0.125 is exact in binary, so 0.125 × 100 is exactly 12.5 and must give 13; rounding halves to
// even would give 12. The slider's icon stays 9 at volume 0 as well: silence by volume does not
// show as muted.
TEST_F(BarsTest, TheSliderRoundsHalvesAwayFromZero) {
  for (const auto& [volume, value] : {std::pair{0.125f, 13}, std::pair{0.0f, 0}, std::pair{1.0f, 100}}) {
    auto model = no_machine_model();
    model.preferences.volume = volume;
    const auto slider = build_toolbar(model, fixed_key_name).back();
    EXPECT_EQ(slider.value, value) << volume;
    EXPECT_EQ(slider.tooltip, "Volume (" + std::to_string(value) + "%)") << volume;
    EXPECT_EQ(slider.icon, 9);
  }
}

// The button is enabled only if the current slot holds a state. Slot 12 is out of range and counts
// as the last one, 8, so a state in slot 8 enables it and one in slot 7 does not.
TEST_F(BarsTest, TheLoadButtonFollowsTheClampedSlot) {
  for (const auto& [slot, used, enabled] :
       {std::tuple{0u, 0, true}, std::tuple{0u, 1, false}, std::tuple{12u, 8, true}, std::tuple{12u, 7, false}}) {
    auto model = no_machine_model();
    model.state_slot = slot;
    model.slot_used[static_cast<std::size_t>(used)] = true;
    EXPECT_EQ(build_toolbar(model, fixed_key_name)[3].enabled, enabled) << slot << ' ' << used;
  }
}

TEST_F(BarsTest, TooltipShowsTheChordOnlyWhenBound) {
  auto model = no_machine_model();
  EXPECT_EQ(toolbar_tooltip(model, UiText::save_state, config::HotkeyAction::save_state, fixed_key_name),
            "Save state (F2)");
  // A default KeyChord means unbound, and the parentheses go away with the chord. An item with no
  // hotkey action at all reads the same.
  model.preferences.shortcuts.set(config::HotkeyAction::save_state, config::KeyChord{});
  EXPECT_EQ(toolbar_tooltip(model, UiText::save_state, config::HotkeyAction::save_state, fixed_key_name), "Save state");
  EXPECT_EQ(toolbar_tooltip(model, UiText::save_state, std::nullopt, fixed_key_name), "Save state");
}

// Flattens the parts to one line each so that a single comparison covers text, order and icon: "
// #n" is the icon number and " *" marks a part that fills.
std::string describe(const std::vector<StatusPart>& parts) {
  std::string out;
  for (const auto& part : parts) {
    out += part.text;
    if (part.has_icon) out += " #" + std::to_string(part.icon);
    if (part.fills) out += " *";
    out += '\n';
  }
  return out;
}

// The first part names the machine and file until a fresh message takes its place, as "saved" does
// for the second machine. Parts with nothing to report are left out rather than shown empty, and
// the frame rate is rounded, 49.9 to 50.
TEST_F(BarsTest, StatusPartsOfTypicalMoments) {
  EXPECT_EQ(describe(build_status_parts(no_machine_model())), "no file *\n100%\n0 fps\n");

  auto spectrum = spectrum_model();
  spectrum.fps = 49.9;
  EXPECT_EQ(describe(build_status_parts(spectrum)),
            "ZX Spectrum 48K - Manic Miner *\ntape 4/12, playing #8\n100%\n50 fps\n");

  auto cpc = cpc_model();
  cpc.preferences.show_fps = false;
  cpc.status_message = "saved";
  cpc.status_message_fresh = true;
  EXPECT_EQ(describe(build_status_parts(cpc)),
            "saved *\nDrive A spinning #17\n4x #18\npaused #4\nmachine keyboard #19\n");
}

// Characters typed that the machine has not yet typed show, with the key that drops them,
// on the bar and on the native chrome's indicator line; none, nothing shows.
TEST_F(BarsTest, TheTypingQueueShowsWhileItHoldsCharacters) {
  auto spectrum = spectrum_model();
  // Without the tape and the frame rate, the only part that can appear besides the name and the
  // speed is the one under test.
  spectrum.tape.reset();
  spectrum.preferences.show_fps = false;
  EXPECT_EQ(describe(build_status_parts(spectrum)), "ZX Spectrum 48K - Manic Miner *\n100%\n");
  EXPECT_TRUE(status_line_text(spectrum).empty());

  spectrum.typing_queued = 12;
  EXPECT_EQ(describe(build_status_parts(spectrum)),
            "ZX Spectrum 48K - Manic Miner *\n100%\ntyping queue: 12 (Esc empties it) #19\n");
  EXPECT_EQ(status_line_text(spectrum), std::vector<std::string>{"typing queue: 12 (Esc empties it)"});
  set_current_ui_language(UiLanguage::es);
  EXPECT_EQ(status_line_text(spectrum), std::vector<std::string>{"cola de tipeo: 12 (Esc la vacía)"});
}

// The block is stored from zero and shown from one, capped at the count: block 0 of 3 reads 1/3,
// and block 12 of 12, past the last, reads 12/12 instead of 13/12. With no tape loaded the part is
// missing.
TEST_F(BarsTest, StatusTapeAndSpeedParts) {
  struct Case {
    TapeView tape;
    std::uint32_t speed;
    bool fast;
    std::string parts;
  };
  const std::vector<Case> cases = {
      {TapeView{.loaded = true, .block = 12, .block_count = 12}, 1, false, "tape 12/12, stopped #8\n100%\n"},
      {TapeView{.loaded = true, .block = 0, .block_count = 3, .paused = true}, 1, true,
       "tape 1/3, paused #8\nfast loading #18\n"},
      {TapeView{.loaded = false}, 0, false, "Unlimited #18\n"},
  };
  for (const auto& c : cases) {
    auto model = no_machine_model();
    model.preferences.show_fps = false;
    model.tape = c.tape;
    model.speed = c.speed;
    model.fast_loading = c.fast;
    EXPECT_EQ(describe(build_status_parts(model)), "no file *\n" + c.parts) << c.parts;
  }
}

// At normal speed the part says what the machine really runs at once the measure strays
// from its rate, on the bar and on the indicator line; within a few hundredths it is "100%".
TEST_F(BarsTest, TheSpeedPartFollowsTheMeasuredShareOfTheMachinesRate) {
  // The share matters only at speed 1 without fast loading: the last two rows measure 80.3 and
  // still show "fast loading" and "2x". An absent share means no measurement and reads 100%, while
  // a measured 0.0 is a real reading and shows 0%.
  const struct {
    std::uint32_t speed;
    bool fast;
    std::optional<double> share;
    const char* part;
    std::vector<std::string> line;
  } cases[] = {
      {1, false, std::nullopt, "100%", {}},  // not measured yet
      {1, false, 0.0, "0% #18", {"0%"}},     // nothing ran
      {1, false, 0.02, "2% #18", {"2%"}},
      {1, false, 1.0, "100%", {}},
      {1, false, 1.04, "100%", {}},
      {1, false, 0.96, "100%", {}},
      {1, false, 80.3, "8030% #18", {"8030%"}},
      {1, false, 0.5, "50% #18", {"50%"}},
      {1, true, 80.3, "fast loading #18", {"fast loading"}},
      {2, false, 80.3, "2x #18", {"2x"}},
  };
  for (const auto& c : cases) {
    auto model = no_machine_model();
    model.preferences.show_fps = false;
    model.speed = c.speed;
    model.fast_loading = c.fast;
    model.speed_share = c.share;
    EXPECT_EQ(describe(build_status_parts(model)), std::string("no file *\n") + c.part + "\n") << c.part;
    EXPECT_EQ(status_line_text(model), c.line) << c.part;
  }
}

// Activities are joined with bars into one string, and a fresh message follows as a string of its
// own. Frame rate and a plain 100% never count as activity, so an idle model gives an empty list.
TEST_F(BarsTest, IndicatorLinesShowOnlyActivityAndTheFreshMessage) {
  auto model = no_machine_model();
  EXPECT_TRUE(status_line_text(model).empty());

  model.tape = TapeView{.loaded = true, .block = 1, .block_count = 5};  // stopped: not activity
  model.status_message = "old";
  EXPECT_TRUE(status_line_text(model).empty());

  auto cpc = cpc_model();
  cpc.tape = TapeView{.loaded = true, .playing = true, .block = 1, .block_count = 5};
  cpc.status_message = "saved";
  cpc.status_message_fresh = true;
  EXPECT_EQ(status_line_text(cpc),
            (std::vector<std::string>{"tape 2/5, playing  |  Drive A spinning  |  4x  |  paused  |  machine keyboard",
                                      "saved"}));
}

// A message too wide for the bar keeps its start and its end; the cut falls between
// characters, never inside one.
TEST(StatusFit, AMessageTooWideKeepsWhatFailedAndWhy) {
  // One unit per character; "..." takes three.
  const auto per_character = [](std::string_view text) {
    float count = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx; skipping them counts each character once,
    // at its first byte.
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1.0f : 0.0f;
    return count;
  };
  // At width 23 the dots leave 20 units: 6 go to the start ("could ") and 14 to the end ("k.dsk:
  // no room"). At 13 they leave 10, split into 3 and 7. A text of exactly the given width, 11
  // here, is not cut.
  const struct {
    const char* text;
    float width;
    const char* shown;
  } cases[] = {
      {"state saved", 20, "state saved"},
      {"state saved", 11, "state saved"},
      {"could not write: /home/u/saves/+3/disk.dsk: no room", 23, "could ...k.dsk: no room"},
      {"écrit: /ö/ä/ü/ß.dsk: refusé", 13, "écr... refusé"},
      {"abcdef", 2, "..."},
  };
  for (const auto& c : cases) {
    const std::string shown = fit_keeping_both_ends(c.text, c.width, per_character);
    EXPECT_EQ(shown, c.shown) << c.text;
    // The dots are shown even where they do not fit, as with width 2, so the bound can never be
    // less than their own 3 units.
    EXPECT_LE(per_character(shown), std::max(c.width, 3.0f)) << c.text;
  }
}

}  // namespace
}  // namespace plena::frontend

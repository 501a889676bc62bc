/*
 * Checks how interface preferences and the sound output are turned into JSON and read back.
 * Reading starts from the defaults and replaces a member when its value has the right type and
 * range, so most cases compare the result with a default object changed in one place. The last
 * test also goes through a FileConfigStore, because the null that clears an override takes effect
 * on saving.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "config/file_config_store.hpp"
#include "config/ui_preferences.hpp"
#include "support/temp_dir.hpp"

namespace plena::config {
namespace {

using nlohmann::json;

TEST(UiPreferences, DefaultsAreWrittenWholeAndReadBack) {
  const UiPreferences defaults;
  // Null and an array are not objects, so there are no members to read and the defaults stand.
  EXPECT_EQ(read_ui_preferences(json()), defaults);
  EXPECT_EQ(read_ui_preferences(json::array()), defaults);
  const auto written = write_ui_preferences(defaults);
  // The counts pin the written layout: a preference added to or removed from the writer must be
  // reflected here.
  EXPECT_EQ(written.size(), 27u);
  ASSERT_EQ(written["input"].size(), 9u);
  for (const auto& [name, device] : written["input"].items()) {
    // The pointer shares the "input" object with the eight joystick devices but has members of its
    // own.
    if (name == "pointer") continue;
    EXPECT_EQ(device.contains("stick"), name.starts_with("gamepad-")) << name;
    // A device has a port and six sources, which makes seven members; gamepads add "stick" as the
    // eighth.
    EXPECT_EQ(device.size(), name.starts_with("gamepad-") ? 8u : 7u) << name;
  }
  EXPECT_EQ(written["input"]["keyboard-a"], (json{{"port", 1},
                                                  {"up", "key:82"},
                                                  {"down", "key:81"},
                                                  {"left", "key:80"},
                                                  {"right", "key:79"},
                                                  {"fire1", "key:226"},
                                                  {"fire2", "key:230"}}));
  EXPECT_EQ(written["input"]["gamepad-2"]["fire2"], "button:1");
  EXPECT_EQ(written["language"], "");
  EXPECT_EQ(written["aspect"], "machine");
  EXPECT_EQ(read_ui_preferences(written), defaults);
}

TEST(UiPreferences, VolumeIsWrittenAsTheFloatItIs) {
  UiPreferences preferences;
  preferences.volume = 0.8f;
  const auto written = write_ui_preferences(preferences);
  // 0.8f has no exact binary value. Widened to double it prints as 0.800000011920929, and
  // narrowing that on reading gives the same float, so the comparison below can be exact.
  EXPECT_EQ(written["volume"].dump(), "0.800000011920929");
  EXPECT_EQ(read_ui_preferences(written).volume, 0.8f);
}

TEST(UiPreferences, ValuesOutOfRangeOrOfAnotherTypeKeepTheDefault) {
  struct Case {
    json ui;
    UiPreferences expected;
  };
  // Builds an expected value from the defaults plus one change, so each case shows just what the
  // reader may alter.
  const auto with = [](auto change) {
    UiPreferences p;
    change(p);
    return p;
  };
  // Number types matter for some members: 3.0 is refused as a scale because it is not a JSON
  // integer, while an integer 0 is a valid volume. Names such as "Medium" must match in case.
  // Languages are looser: "PT-br" is cut at the separator and lowered to "pt", but "eng" is not
  // shortened to "en".
  const Case cases[] = {
      {{{"scale", 7}}, {}},
      {{{"scale", 0}}, {}},
      {{{"scale", 3.0}}, {}},
      {{{"scale", 6}}, with([](UiPreferences& p) { p.scale = 6; })},
      {{{"volume", 1.5}}, {}},
      {{{"volume", -0.1}}, {}},
      {{{"volume", 0}}, with([](UiPreferences& p) { p.volume = 0.0f; })},
      {{{"brightness", -51}}, {}},
      {{{"brightness", -50}}, with([](UiPreferences& p) { p.brightness = -50; })},
      {{{"saturation", 0}}, with([](UiPreferences& p) { p.saturation = 0; })},
      {{{"contrast", 49}}, {}},
      {{{"gamma", 201}}, {}},
      {{{"border", "Medium"}}, {}},
      {{{"border", "large"}}, with([](UiPreferences& p) { p.border = BorderSize::large; })},
      {{{"aspect", "4:3"}}, with([](UiPreferences& p) { p.aspect = AspectMode::ratio_4_3; })},
      {{{"scaling", "stretch"}}, with([](UiPreferences& p) { p.scaling = ScalingMode::stretch; })},
      {{{"vsync", 0}}, {}},
      {{{"muted", true}, {"rewind", false}}, with([](UiPreferences& p) {
         p.muted = true;
         p.rewind = false;
       })},
      {{{"language", "PT-br"}}, with([](UiPreferences& p) { p.language = "pt"; })},
      {{{"language", "en_US"}}, with([](UiPreferences& p) { p.language = "en"; })},
      {{{"language", "DE"}}, with([](UiPreferences& p) { p.language = "de"; })},
      {{{"language", "e"}}, {}},
      {{{"language", "eng"}}, {}},
      {{{"language", "xx"}}, {}},
      {{{"language", 5}}, {}},
      {{{"shortcuts", {{"focus_key", "end"}}}},
       with([](UiPreferences& p) { p.shortcuts.set_focus_key(FocusKey::end); })},
      {{{"input", {{"pointer", {{"stick", "none"}}}}}}, with([](UiPreferences& p) { p.pointer.stick = 2; })},
  };
  for (const auto& c : cases) EXPECT_EQ(read_ui_preferences(c.ui), c.expected) << c.ui;
}

TEST(UiPreferences, DevicesTakeOnlySourcesThatSuitThem) {
  // Keyboards a and b are read into input[0] and input[1], and gamepads 1 to 4 into input[4] to
  // input[7].
  const auto ui = json::parse(R"({"input":{
      "keyboard-a":{"stick":true,"port":5,"fire1":"key:4"},
      "keyboard-b":{"up":"button:3","down":"","port":2},
      "gamepad-1":{"up":"key:82","left":"axis:-0","port":-1},
      "gamepad-2":{"fire1":"key:4","fire2":"axis:+5"},
      "gamepad-3":{"stick":false,"port":0},
      "gamepad-4":"nada"}})");
  const auto p = read_ui_preferences(ui);
  const auto d = default_joystick_mappings();
  // A keyboard has no stick, so the member is ignored, and port 5 is out of range, so port 1
  // stays.
  EXPECT_FALSE(p.input[0].stick);
  EXPECT_EQ(p.input[0].port, 1);
  EXPECT_EQ(p.input[0].fire1, (InputSource{InputSourceKind::key, 4}));
  // A button cannot drive a keyboard device; the default source is kept rather than cleared.
  EXPECT_EQ(p.input[1].up, d[1].up);
  EXPECT_EQ(p.input[1].down, InputSource{});
  EXPECT_EQ(p.input[1].port, 2);
  EXPECT_EQ(p.input[4].up, d[4].up);
  // The sign gives the direction and the digits the axis, so "axis:-0" is the negative side of
  // axis 0 and differs from "axis:+0".
  EXPECT_EQ(p.input[4].left, (InputSource{InputSourceKind::axis_negative, 0}));
  EXPECT_EQ(p.input[4].port, 1);
  EXPECT_EQ(p.input[5].fire1, d[5].fire1);
  EXPECT_EQ(p.input[5].fire2, (InputSource{InputSourceKind::axis_positive, 5}));
  EXPECT_FALSE(p.input[6].stick);
  EXPECT_EQ(p.input[6].port, 0);
  // A device that is not an object leaves its whole mapping at the default.
  EXPECT_EQ(p.input[7], d[7]);
}

TEST(UiPreferences, ReadAfterWriteGivesEqualPreferences) {
  UiPreferences p;
  p.scale = 4;
  p.volume = 0.3f;
  p.border = BorderSize::medium;
  p.scaling = ScalingMode::integer;
  p.contrast = 150;
  p.tape_detailed = true;
  p.input[2].port = 3;
  // The stick is turned off while fire2 uses an axis; the two settings must survive independently.
  p.input[6].stick = false;
  p.input[6].fire2 = {InputSourceKind::axis_negative, 3};
  p.pointer = {2, 75, 1, 400};
  p.shortcuts.set(HotkeyAction::mute, {16, true, false, false});
  p.language = "fr";
  EXPECT_EQ(read_ui_preferences(write_ui_preferences(p)), p);

  UiPreferences nan;
  nan.volume = std::numeric_limits<float>::quiet_NaN();
  // A NaN differs from itself, and the comparison of preferences keeps that rule, so an object
  // holding one is not equal even to itself.
  EXPECT_NE(nan, nan);
}

TEST(SoundOutput, ReadAndWrittenAgainstTheMachinesOwn) {
  // The second argument is the machine's own output, which is the answer when the section gives no
  // usable value, as with "TV" or 1 below.
  EXPECT_EQ(read_sound_output({{"output", "tv"}}, SoundOutput::none), SoundOutput::tv);
  EXPECT_EQ(read_sound_output({{"output", "none"}}, SoundOutput::tv), SoundOutput::none);
  EXPECT_EQ(read_sound_output({{"output", "TV"}}, SoundOutput::none), SoundOutput::none);
  EXPECT_EQ(read_sound_output({{"output", 1}}, SoundOutput::tv), SoundOutput::tv);
  EXPECT_EQ(read_sound_output(json::array(), SoundOutput::tv), SoundOutput::tv);
  EXPECT_EQ(write_sound_output(SoundOutput::tv, SoundOutput::none), (json{{"sound", {{"output", "tv"}}}}));
  EXPECT_EQ(write_sound_output(SoundOutput::none, SoundOutput::tv), (json{{"sound", {{"output", "none"}}}}));

  // Choosing what the machine already has writes null instead of a value, so the system layer
  // holds no override.
  const auto same = write_sound_output(SoundOutput::tv, SoundOutput::tv);
  EXPECT_EQ(same, (json{{"sound", {{"output", nullptr}}}}));
  test::TempDir root;
  FileConfigStore store(root / "config", Logger{});
  const ConfigTarget system{ConfigScope::system, "zx-spectrum-48k", std::nullopt};
  // An override is stored first so that the null in the next save has something to remove; the
  // "sound" object then loads back empty.
  ASSERT_TRUE(store.save(system, write_sound_output(SoundOutput::none, SoundOutput::tv)));
  ASSERT_TRUE(store.save(system, same));
  EXPECT_EQ(store.load(system).sound, json::object());
}

}  // namespace
}  // namespace plena::config

/*
 * Checks how a picked menu command turns into a request record and how several records fold into
 * one. A table drives the main test: each row prepares a busy model, writes down the expected
 * record and compares it with what request_for_command gives for the row's kind and index. Whole
 * records are compared, so asking for too much fails just like asking for too little. The merge
 * tests then fold such records the way clicks of one frame meet, and the last tests cover how kind
 * and index are packed into a native id or a drawn label.
 */
#include "ui/menu_command.hpp"

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace plena::frontend {
namespace {

// A machine with something behind every command: two ports, a tape that stands still,
// two drives, an empty cartridge slot, an open list, audio running and a typing keyboard.
UiModel busy_model() {
  UiModel model;
  // Two paths make index 1 the last that exists and index 2 the first past the end.
  model.recent_files = {"/juegos/a.tap", "/juegos/b.dsk"};
  model.port_count = 2;
  // Device 0 is "none" on both ports but device 1 differs, so a request that mixed up the ports
  // would carry the wrong id.
  model.port_devices = {{{"none", "None"}, {"kempston", "Kempston"}}, {{"none", "None"}, {"mouse", "Mouse"}}};
  // Port 1 already holds "kempston", yet the row that picks it again still expects a request: a
  // device choice is not dropped for being current, as an unchanged preference is.
  model.port_selection = {"kempston", "none"};
  // The next block is 5 and not 3, so the seek rows prove that the target comes from next_block
  // and is not counted up from block 2.
  model.tape = TapeView{.loaded = true, .block = 2, .block_count = 12, .next_block = 5};
  model.drives = {DriveView{.label = "Drive A"}, DriveView{.label = "Drive B"}};
  model.cartridge_slots = {CartridgeSlotView{}};
  model.list = ListView{.entries = {"uno", "dos", "tres"}, .current = 0, .drive = std::nullopt};
  // Output 0 is a real choice; no audio is the empty value. The row that resets this field expects
  // even index 0 to be refused.
  model.sound_output = 0;
  model.can_type = true;
  return model;
}

using Setup = std::function<void(UiModel&)>;
// Sets, on an empty record and on a copy of the model's preferences, what the command
// must ask for; the preferences count only when they changed.
using Expect = std::function<void(UiRequests&, config::UiPreferences&)>;

struct Case {
  std::string name;
  // A plain number rather than a named command: a row thereby pins the numeric value of its
  // command, and can hold values that no command has, such as 79 and 200.
  std::uint8_t kind;
  // Read according to the kind: a list position, a slot, a scale, a percentage, or a port and
  // device packed together. Rows whose kind takes no index give 0.
  std::uint32_t index;
  Setup setup;
  Expect expect;
};

const Setup as_is = [](UiModel&) {};
// Leaves the record empty, for commands that must be ignored: no flag, no value and no
// preferences.
const Expect nothing = [](UiRequests&, config::UiPreferences&) {};

// Rows sit on both sides of each limit they test: slots 1 and 9 are taken while 0 and 10 are
// refused, scales 1 and 6 are taken while 0 and 7 are refused. An index out of range gives an
// empty record, not the nearest valid value; volume 101 is dropped, not cut to 100.
std::vector<Case> cases() {
  using R = UiRequests&;
  using P = config::UiPreferences&;
  // Most toggle rows state a fixed result, which holds because busy_model leaves the preferences
  // at their defaults: the toolbar starts on, so its row expects false. Changing a default in
  // UiPreferences therefore breaks the matching row here. The automatic language row starts from
  // "de" so that clearing it is a real change.
  return {
      {"open", 0, 0, as_is, [](R r, P) { r.ask(MenuCommand::open); }},
      {"open recent", 1, 1, as_is, [](R r, P) { r.open_recent = "/juegos/b.dsk"; }},
      {"open recent past the list", 1, 2, as_is, nothing},
      {"save state", 2, 0, as_is, [](R r, P) { r.ask(MenuCommand::save_state); }},
      {"load state", 3, 0, as_is, [](R r, P) { r.ask(MenuCommand::load_state); }},
      {"slot 0", 4, 0, as_is, nothing},
      {"slot 1", 4, 1, as_is, [](R r, P) { r.state_slot = 1; }},
      {"slot 9", 4, 9, as_is, [](R r, P) { r.state_slot = 9; }},
      {"slot 10", 4, 10, as_is, nothing},
      {"save state as", 5, 0, as_is, [](R r, P) { r.ask(MenuCommand::save_state_as); }},
      {"load state from", 6, 0, as_is, [](R r, P) { r.ask(MenuCommand::load_state_from); }},
      {"screenshot", 7, 0, as_is, [](R r, P) { r.ask(MenuCommand::screenshot); }},
      {"exit", 8, 0, as_is, [](R r, P) { r.ask(MenuCommand::exit); }},
      {"toolbar", 9, 0, as_is, [](R, P p) { p.toolbar = false; }},
      {"status bar", 10, 0, as_is, [](R, P p) { p.status_bar = false; }},
      {"full screen", 11, 0, as_is, [](R r, P) { r.ask(MenuCommand::toggle_fullscreen); }},
      {"border large", 12, 2, as_is, [](R, P p) { p.border = config::BorderSize::large; }},
      {"border medium when medium", 12, 1, [](UiModel& m) { m.preferences.border = config::BorderSize::medium; },
       nothing},
      {"border 3", 12, 3, as_is, nothing},
      {"aspect square", 13, 2, as_is, [](R, P p) { p.aspect = config::AspectMode::square; }},
      {"aspect 3", 13, 3, as_is, nothing},
      {"fit stretch", 14, 2, as_is, [](R, P p) { p.scaling = config::ScalingMode::stretch; }},
      {"fit 3", 14, 3, as_is, nothing},
      {"picture settings", 15, 0, as_is, [](R r, P) { r.ask(MenuCommand::picture_settings); }},
      {"scale 0", 16, 0, as_is, nothing},
      {"scale 1", 16, 1, as_is, [](R, P p) { p.scale = 1; }},
      {"scale 6", 16, 6, as_is, [](R, P p) { p.scale = 6; }},
      {"scale 7", 16, 7, as_is, nothing},
      {"scanlines", 17, 0, as_is, [](R, P p) { p.scanlines = true; }},
      {"smoothing", 18, 0, as_is, [](R, P p) { p.smoothing = true; }},
      {"rounded corners", 19, 0, as_is, [](R, P p) { p.rounded_corners = true; }},
      {"vsync", 20, 0, as_is, [](R, P p) { p.vsync = false; }},
      {"show fps", 21, 0, as_is, [](R, P p) { p.show_fps = false; }},
      {"frame blend", 22, 0, as_is, [](R, P p) { p.frame_blend = true; }},
      {"indicators", 23, 0, as_is, [](R, P p) { p.indicators = false; }},
      {"copy image", 24, 0, as_is, [](R r, P) { r.ask(MenuCommand::copy_image); }},
      {"paste text", 25, 0, as_is, [](R r, P) { r.ask(MenuCommand::paste_text); }},
      {"paste text file", 26, 0, as_is, [](R r, P) { r.ask(MenuCommand::paste_text_file); }},
      {"BASIC file", 27, 0, as_is, [](R r, P) { r.ask(MenuCommand::load_basic_file); }},
      {"stop typing", 28, 0, as_is, [](R r, P) { r.ask(MenuCommand::stop_typing); }},
      {"save BASIC text", 29, 0, as_is, [](R r, P) { r.ask(MenuCommand::save_basic_text); }},
      {"copy listing", 30, 0, as_is, [](R r, P) { r.ask(MenuCommand::copy_listing); }},
      {"pause", 31, 0, as_is, [](R r, P) { r.ask(MenuCommand::pause); }},
      {"reset", 32, 0, as_is, [](R r, P) { r.ask(MenuCommand::reset); }},
      {"power cycle", 33, 0, as_is, [](R r, P) { r.ask(MenuCommand::power_cycle); }},
      {"speed normal", 34, 0, as_is, [](R r, P) { r.speed = 1; }},
      {"speed 20x", 34, 7, as_is, [](R r, P) { r.speed = 20; }},
      {"speed unlimited", 34, 8, as_is, [](R r, P) { r.speed = 0; }},
      {"speed 9", 34, 9, as_is, nothing},
      {"port 1 device 1", 35, 1, as_is,
       [](R r, P) {
         // Index 1 is 0 * 32 + 1, so port 0 and device 1. The request counts ports from 0, while
         // the row names count from 1.
         r.port_device = PortDeviceRequest{0, "kempston"};
       }},
      {"port 2 device 1", 35, 33, as_is,
       [](R r, P) {
         // Index 33 is 1 * 32 + 1, so port 1 and device 1. The two rows below reuse it with the
         // port count or the device list cut to one port. Both must be refused, because port_count
         // alone does not prove that a device list exists.
         r.port_device = PortDeviceRequest{1, "mouse"};
       }},
      {"port 2 with one port", 35, 33, [](UiModel& m) { m.port_count = 1; }, nothing},
      {"port 2 without its device list", 35, 33, [](UiModel& m) { m.port_devices.resize(1); }, nothing},
      {"device past the port's list", 35, 2, as_is, nothing},
      {"configure inputs", 36, 0, as_is, [](R r, P) { r.ask(MenuCommand::configure_inputs); }},
      {"mute", 37, 0, as_is, [](R, P p) { p.muted = true; }},
      {"volume up at 1.0", 38, 0, as_is, nothing},
      {"volume up at 0.95", 38, 0, [](UiModel& m) { m.preferences.volume = 0.95f; }, [](R, P p) { p.volume = 1.0f; }},
      {"volume down", 39, 0, as_is, [](R, P p) { p.volume = 0.9f; }},
      {"volume down at 0.0", 39, 0, [](UiModel& m) { m.preferences.volume = 0.0f; }, nothing},
      {"volume 0", 40, 0, as_is, [](R, P p) { p.volume = 0.0f; }},
      {"volume 100 at 1.0", 40, 100, as_is, nothing},
      {"volume 101", 40, 101, as_is, nothing},
      {"TV speaker", 41, 1, as_is, [](R r, P) { r.sound_output = 1; }},
      {"sound output 2", 41, 2, as_is, nothing},
      {"sound output without audio", 41, 0, [](UiModel& m) { m.sound_output.reset(); }, nothing},
      {"pause in background", 42, 0, as_is, [](R, P p) { p.pause_in_background = true; }},
      {"step back", 43, 0, as_is, [](R r, P) { r.ask(MenuCommand::step_back); }},
      {"choose step back", 44, 0, as_is, [](R r, P) { r.ask(MenuCommand::choose_step_back); }},
      {"rewind off", 45, 0, as_is, [](R, P p) { p.rewind = false; }},
      {"advance frame", 46, 0, as_is, [](R r, P) { r.ask(MenuCommand::advance_frame); }},
      {"swap ports", 47, 0, as_is, [](R r, P) { r.ask(MenuCommand::swap_ports); }},
      {"swap with one port", 47, 0, [](UiModel& m) { m.port_count = 1; }, nothing},
      {"keyboard by position", 48, 0, as_is, [](R r, P) { r.keyboard_by_character = false; }},
      {"keyboard by character", 48, 1, as_is, [](R r, P) { r.keyboard_by_character = true; }},
      {"keyboard mode 2", 48, 2, as_is, nothing},
      {"keyboard mode without typing", 48, 1, [](UiModel& m) { m.can_type = false; }, nothing},
      {"machine keyboard", 49, 0, as_is, [](R r, P) { r.ask(MenuCommand::toggle_machine_keyboard); }},
      {"machine keyboard without typing", 49, 0, [](UiModel& m) { m.can_type = false; }, nothing},
      {"hardware", 50, 0, as_is, [](R r, P) { r.ask(MenuCommand::hardware); }},
      {"cheats", 51, 0, as_is, [](R r, P) { r.ask(MenuCommand::cheats); }},
      {"insert tape", 52, 0, as_is, [](R r, P) { r.ask(MenuCommand::insert_tape); }},
      {"tape play", 53, 0, as_is, [](R r, P) { r.tape_control = 1; }},
      {"tape stop", 54, 0, as_is, [](R r, P) { r.tape_control = 2; }},
      {"tape pause when stopped", 55, 0, as_is, nothing},
      {"tape pause when playing", 55, 0, [](UiModel& m) { m.tape->playing = true; },
       [](R r, P) {
         // Pausing a playing tape is a stop, control 2, with a mark that sets it apart from a
         // plain stop. With the tape paused the same command asks for play, control 1, and with
         // the tape merely stopped it asks for nothing.
         r.tape_control = 2;
         r.tape_pause = true;
       }},
      {"tape pause when paused", 55, 0, [](UiModel& m) { m.tape->paused = true; }, [](R r, P) { r.tape_control = 1; }},
      {"tape pause without a tape", 55, 0,
       [](UiModel& m) {
         // The deck claims to be playing with no tape loaded, a mix that shows which flag counts
         // first: loaded must be tested before playing, or a stop would be asked for.
         m.tape->loaded = false;
         m.tape->playing = true;
       },
       nothing},
      {"next block when stopped", 56, 0, as_is, [](R r, P) { r.tape_seek_block = 5; }},
      {"next block when playing", 56, 0, [](UiModel& m) { m.tape->playing = true; },
       [](R r, P) {
         // While playing, the seek to block 5 comes with a play order; while stopped, the seek
         // goes alone. Without a next block, or without a deck, neither is asked for.
         r.tape_seek_block = 5;
         r.tape_control = 1;
       }},
      {"next block at the end", 56, 0, [](UiModel& m) { m.tape->next_block.reset(); }, nothing},
      {"next block without a deck", 56, 0, [](UiModel& m) { m.tape.reset(); }, nothing},
      {"tape rewind", 57, 0, as_is, [](R r, P) { r.tape_control = 3; }},
      {"eject tape", 58, 0, as_is, [](R r, P) { r.eject_tape = true; }},
      {"rewind tape on power", 59, 0, as_is, [](R, P p) { p.rewind_tape_on_power = false; }},
      {"new tape", 60, 0, as_is, [](R r, P) { r.ask(MenuCommand::new_tape); }},
      {"tape recorder", 61, 0, as_is, [](R r, P) { r.ask(MenuCommand::tape_recorder); }},
      {"save tape as", 62, 0, as_is, [](R r, P) { r.ask(MenuCommand::save_tape_as); }},
      {"insert disk B", 63, 1, as_is, [](R r, P) { r.insert_disk = 1; }},
      {"insert disk C", 63, 2, as_is, nothing},
      {"eject disk A", 64, 0, as_is, [](R r, P) { r.eject_disk = 0; }},
      {"eject disk C", 64, 2, as_is, nothing},
      {"flip disk B", 65, 1, as_is, [](R r, P) { r.flip_disk = 1; }},
      {"flip disk C", 65, 2, as_is, nothing},
      {"new disk B", 66, 1, as_is, [](R r, P) { r.new_disk = 1; }},
      {"new disk C", 66, 2, as_is, nothing},
      {"write protect B", 67, 1, as_is, [](R r, P) { r.toggle_write_protect = 1; }},
      {"write protect C", 67, 2, as_is, nothing},
      {"save disk B as", 68, 1, as_is, [](R r, P) { r.save_disk_as = 1; }},
      {"save disk C as", 68, 2, as_is, nothing},
      {"insert cartridge", 69, 0, as_is, [](R r, P) { r.insert_cartridge = 0; }},
      {"insert cartridge past the slots", 69, 1, as_is, nothing},
      {"eject an empty slot", 70, 0, as_is, nothing},
      {"eject a cartridge", 70, 0, [](UiModel& m) { m.cartridge_slots[0].loaded = true; },
       [](R r, P) { r.eject_cartridge = 0; }},
      {"list entry 3", 71, 2, as_is, [](R r, P) { r.list_entry = 2; }},
      {"list entry past the list", 71, 3, as_is, nothing},
      {"list entry without a list", 71, 0, [](UiModel& m) { m.list.reset(); }, nothing},
      {"list next", 72, 0, as_is, [](R r, P) { r.list_step = 1; }},
      {"list previous", 73, 0, as_is, [](R r, P) { r.list_step = -1; }},
      {"reindex BIOS", 74, 0, as_is, [](R r, P) { r.ask(MenuCommand::reindex_bios); }},
      {"reset settings", 75, 0, as_is, [](R r, P) { r.ask(MenuCommand::reset_settings); }},
      {"language automatic", 76, 0, [](UiModel& m) { m.preferences.language = "de"; },
       [](R, P p) { p.language.clear(); }},
      {"language Spanish", 76, 1, as_is, [](R, P p) { p.language = "es"; }},
      {"language Portuguese", 76, 6, as_is, [](R, P p) { p.language = "pt"; }},
      {"language 7", 76, 7, as_is, nothing},
      {"keys help", 77, 0, as_is, [](R r, P) { r.ask(MenuCommand::keys_help); }},
      {"about", 78, 0, as_is, [](R r, P) { r.ask(MenuCommand::about); }},
      {"kind 79", 79, 0, as_is, nothing},
      {"kind 200", 200, 0, as_is, nothing},
  };
}

TEST(RequestForCommand, EveryKindAsksForItsRowAndNothingElse) {
  std::set<std::uint8_t> kinds;
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.name);
    // Built anew for each row, so a setup that removes the tape or a port cannot affect the rows
    // after it.
    auto model = busy_model();
    c.setup(model);
    UiRequests expected;
    // Copied after the setup has run, so the expectation starts from the row's own preferences.
    // Copied earlier, a volume that the setup put at 0.95 would itself look like a requested
    // change.
    auto preferences = model.preferences;
    c.expect(expected, preferences);
    // Preferences that end where they began must give no request. From 0.95 volume up reaches 1.0
    // and the record is expected; from 1.0 it stays at 1.0 and the field is left empty.
    if (!(preferences == model.preferences)) expected.preferences = preferences;

    EXPECT_EQ(request_for_command(c.kind, c.index, model), expected);
    kinds.insert(c.kind);
  }
  // A command added below menu_command_count without a row in the table fails here. The int
  // conversion prints the kind as a number, since a std::uint8_t would be streamed as a character.
  for (std::uint8_t kind = 0; kind < menu_command_count; ++kind) EXPECT_TRUE(kinds.contains(kind)) << int{kind};
}

// The request holds a full set of preferences, not just the changed field. Language and scale are
// moved off their usual values first, so a record built from defaults instead of from the model
// would be noticed.
TEST(RequestForCommand, APreferenceRequestCarriesTheWholeRecord) {
  auto model = busy_model();
  model.preferences.language = "fr";
  model.preferences.scale = 4;
  const auto request = request_for_command(MenuCommand::toggle_scanlines, 0, model);
  ASSERT_TRUE(request.preferences);
  EXPECT_TRUE(request.preferences->scanlines);
  EXPECT_EQ(request.preferences->language, "fr");
  EXPECT_EQ(request.preferences->scale, 4);
}

// Both requests come from the same model, whose toolbar is on, so both carry false and the merge
// keeps false. Inverting once per click would have turned the toolbar back on.
TEST(UiRequestsMerge, TwoToolbarClicksOfOneFrameInvertItOnce) {
  const auto model = busy_model();
  auto folded = request_for_command(MenuCommand::toggle_toolbar, 0, model);
  folded.merge(request_for_command(MenuCommand::toggle_toolbar, 0, model));
  ASSERT_TRUE(folded.preferences);
  EXPECT_FALSE(folded.preferences->toolbar);
}

TEST(UiRequestsMerge, FlagsAddUpAndNewerValuesWin) {
  UiRequests older;
  older.ask(MenuCommand::reset);
  older.speed = 2;
  older.insert_disk = 0;
  UiRequests newer;
  newer.ask(MenuCommand::screenshot);
  // Zero is a request in its own right, unlimited speed, so it must replace 2. The newer record
  // says nothing about insert_disk, so drive 0 from the older one has to survive.
  newer.speed = 0;

  older.merge(newer);
  EXPECT_TRUE(older.asks(MenuCommand::reset));
  EXPECT_TRUE(older.asks(MenuCommand::screenshot));
  EXPECT_EQ(older.speed, 0u);
  EXPECT_EQ(older.insert_disk, 0u);
}

// The merge treats tape_control and tape_pause as a pair: a newer tape order replaces both, and a
// record without one leaves both alone.
TEST(UiRequestsMerge, APauseTravelsOnlyWithItsStop) {
  auto model = busy_model();
  model.tape->playing = true;
  UiRequests folded;
  folded.merge(request_for_command(MenuCommand::tape_pause, 0, model));
  EXPECT_EQ(folded.tape_control, 2u);
  EXPECT_TRUE(folded.tape_pause);

  // A record without a tape order keeps the pause with its stop.
  folded.merge(request_for_command(MenuCommand::screenshot, 0, model));
  EXPECT_TRUE(folded.tape_pause);

  // Play brings its own control and no pause mark. If the mark were merely added up like the ask
  // flags, it would stay true and end up attached to a play order.
  folded.merge(request_for_command(MenuCommand::tape_play, 0, model));
  EXPECT_EQ(folded.tape_control, 1u);
  EXPECT_FALSE(folded.tape_pause);
}

// An id is 1000 + kind * 256 + index. Kind 78 with index 255 gives 1000 + 19968 + 255 = 21223, the
// last id that decodes; 21224 would be kind 79, which has no command.
TEST(NativeMenuId, OnlyTheCommandRangeDecodes) {
  EXPECT_FALSE(decode_native_menu_id(999));
  EXPECT_FALSE(decode_native_menu_id(21224));
  EXPECT_FALSE(decode_native_menu_id(0));
  EXPECT_EQ(decode_native_menu_id(1000), (MenuCommandId{0, 0}));
  EXPECT_EQ(decode_native_menu_id(21223), (MenuCommandId{78, 255}));
}

// The index has room for 256 values, so encoding must wrap it before adding. Kind 5 with an
// unwrapped 256 would give 2536, which is the id of kind 6 with index 0.
TEST(NativeMenuId, EveryKindRoundTripsWithTheIndexModulo256) {
  for (std::uint8_t kind = 0; kind < menu_command_count; ++kind) {
    for (const std::uint32_t index : {0u, 255u, 256u}) {
      const auto id = encode_native_menu_id(kind, index);
      EXPECT_EQ(decode_native_menu_id(id), (MenuCommandId{kind, index % 256})) << int{kind} << ' ' << index;
    }
  }
}

// The kind and index after "##" make the id unique: saving a tape (62) and saving a disk (68)
// share the same label text.
TEST(DrawnMenuId, KeepsEqualLabelsApart) {
  EXPECT_EQ(drawn_menu_id("Save as...", 62, 0), "Save as...##62-0");
  EXPECT_NE(drawn_menu_id("Save as...", 62, 0), drawn_menu_id("Save as...", 68, 0));
}

}  // namespace
}  // namespace plena::frontend

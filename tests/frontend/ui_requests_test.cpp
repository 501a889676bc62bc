// Interface requests, settings actions and the per-machine and per-game settings, with
// the commands the window application posts recorded in place of the session's queue.
#include <variant>

#include <gtest/gtest.h>

#include "config/host_keyboard_layout.hpp"
#include "data/ui_text.hpp"
#include "frontend/window_app_fixture.hpp"
#include "support/fake_chrome.hpp"
#include "util/file_io.hpp"

namespace plena::frontend {
namespace {

// Tests drive `app` through requests, then check what landed in `posted`, the state the app keeps,
// the status text, or the settings files written under the temporary root's config directory.
class RequestsApp : public RecordingApp {
 protected:
  void SetUp() override {
    RecordingApp::SetUp();
    // The tests below write into app.interface()->pending_tape, pending_cheats and the like
    // without a null check, so the interface has to be open before any test body runs.
    app.open_interface();
  }

  // Gives null for a file that cannot be read and a discarded value for one that does not parse,
  // since exceptions are turned off. Neither is an object, so is_object() being false also serves
  // as "nothing was written". At most 1 << 20 bytes are asked for.
  nlohmann::json layer_file(const std::filesystem::path& relative) const {
    const auto bytes = read_file(root.path() / "config" / relative, 1 << 20);
    if (!bytes) return nullptr;
    return nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
  }

  // A content with a game profile already on disk.
  void give_game_profile(std::uint32_t crc) {
    // The checksum ties the content to its profile, so it is set before the settings are loaded;
    // 0x1234abcd belongs to games/1234abcd.json, with leading zeros kept (00c0ffee.json). A
    // failing ASSERT in here leaves only this helper, and the calling test goes on.
    inside(app).content().current().content_crc32 = crc;
    inside(app).content().current().display_name = "Juego";
    ASSERT_TRUE(launcher.config->save(ConfigTarget{ConfigScope::game, "test-pattern", crc}, {{"name", "Juego"}}));
    inside(app).machine_settings().load_machine_settings();
    ASSERT_TRUE(app.settings().game_profile_active());
  }

  const MachineDefinition* definition(const char* id) { return find_definition(launcher.catalogue.definitions, id); }
};

TEST_F(RequestsApp, AdvanceFrameRunsOneSilentFramePausedAndPausesRunning) {
  UiRequests advance;
  advance.ask(MenuCommand::advance_frame);
  // Commands are only recorded, so no session ever reports a change of state; the test hands the
  // Paused and Resumed events to the app itself.
  SessionEvent paused = events::Paused{};
  app.handle_session_event(paused);
  app.apply_ui_requests(advance);
  ASSERT_EQ(posted_of<commands::RunFrames>().size(), 1u);
  EXPECT_EQ(posted_of<commands::RunFrames>()[0].frames, 1u);
  EXPECT_TRUE(posted_of<commands::RunFrames>()[0].skip_audio);
  SessionEvent resumed = events::Resumed{};
  app.handle_session_event(resumed);
  // The same request now finds the machine running and becomes a Pause instead of a frame.
  app.apply_ui_requests(advance);
  EXPECT_EQ(posted_of<commands::Pause>().size(), 1u);
  posted.clear();
  // A run limited to a number of frames (a scripted run) steps nowhere.
  WindowApp scripted(launcher, std::nullopt, frames(10), logger, hooks.window_hooks());
  // The second app posts into the same record through the shared hooks, so the record is cleared
  // again after its start and only the request's own effect is left to see.
  ASSERT_TRUE(scripted.start_machine(setup(), false).has_value());
  posted.clear();
  scripted.apply_ui_requests(advance);
  EXPECT_TRUE(posted.empty());
}

TEST_F(RequestsApp, SlotChoiceIsClampedToOneToNine) {
  // Below the range, above it and inside it: 0 becomes 1, 12 becomes 9, and 4 stays. Only the
  // first pair spells out its type; the other two take theirs from it.
  for (const auto& [asked, kept] : {std::pair{0u, 1}, {12u, 9}, {4u, 4}}) {
    UiRequests choose;
    choose.state_slot = asked;
    app.apply_ui_requests(choose);
    EXPECT_EQ(app.slots().chosen(), kept) << asked;
  }
}

TEST_F(RequestsApp, StepBackListIsAskedForOnce) {
  UiRequests choose;
  choose.ask(MenuCommand::choose_step_back);
  app.apply_ui_requests(choose);
  // No answer to the first ListRewind has come, so the second request must add neither another
  // list nor another Pause. The machine was running when asked, which is why it is marked to
  // resume afterwards.
  app.apply_ui_requests(choose);
  EXPECT_EQ(posted_of<commands::ListRewind>().size(), 1u);
  EXPECT_EQ(posted_of<commands::Pause>().size(), 1u);
  EXPECT_TRUE(app.dialog_answers().resume_after_step_back());
  // Turned off: only the status.
  change_preferences(app, [](config::UiPreferences& p) { p.rewind = false; });
  posted.clear();
  // The list asked for above is still awaited, and that alone would keep a new request from
  // posting. Forgetting it makes sure the empty record below is due to the preference.
  inside(app).dialog_answers().forget_session_answers();
  app.apply_ui_requests(choose);
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(app.status().text(), "step back is turned off (Control > Step back enabled)");
}

TEST_F(RequestsApp, QuitOnlyEndsTheLoop) {
  UiRequests quit;
  quit.ask(MenuCommand::exit);
  app.apply_ui_requests(quit);
  // Leaving is a matter for the window's loop alone: the pace stops running and the session gets
  // no command from the request itself.
  EXPECT_FALSE(app.pace().running());
  EXPECT_TRUE(posted.empty());
}

TEST_F(RequestsApp, SpeedIsKeptOnlyWhenPosted) {
  UiRequests faster;
  faster.speed = 4;
  // With `accept` off the recorder refuses the post. The app must then stay at 1, or it would show
  // a speed the machine never got; the same request takes effect once posts are accepted.
  accept = false;
  app.apply_ui_requests(faster);
  EXPECT_EQ(app.pace().speed(), 1u);
  accept = true;
  app.apply_ui_requests(faster);
  EXPECT_EQ(app.pace().speed(), 4u);
}

TEST_F(RequestsApp, KeyboardModeGoesToTheGameProfile) {
  inside(app).machine_input().take_definition({{"input", {{"keyboard", "zx-spectrum"}}}});
  const InputDeviceInfo keyboard[] = {{PLENA_INPUT_KEYBOARD, "keyboard", "Keyboard"}};
  inside(app).machine_input().take_ports(keyboard);
  // The map comes from the definition's keyboard entry and the port list taken above. It is
  // dereferenced further down, so its absence has to end the test here.
  ASSERT_TRUE(app.machine_input().has_keyboard_map());
  // The profile must be active before the mode changes, since that decides which file receives it:
  // the game's file gets the key and the machine's system.json is not even created.
  give_game_profile(0x1234abcd);
  UiRequests mode;
  mode.keyboard_by_character = true;
  app.apply_ui_requests(mode);
  EXPECT_TRUE(app.machine_input().keyboard_by_character());
  EXPECT_EQ(app.machine_input().keyboard_map()->mode(), config::KeyboardMode::character);
  EXPECT_EQ(app.status().text(), "keyboard: By character (for typing)");
  const nlohmann::json game = layer_file("games/1234abcd.json");
  ASSERT_TRUE(game.is_object()) << game;
  EXPECT_EQ(game["input"]["keyboard_mode"], "character");
  EXPECT_FALSE(layer_file("test-pattern/system.json").is_object());
}

TEST_F(RequestsApp, SoundOutputBackToTheMachinesOwnLeavesNoSetting) {
  UiRequests tv;
  tv.sound_output = 1;
  app.apply_ui_requests(tv);
  EXPECT_TRUE(app.audio_output().sound_output_tv);
  EXPECT_EQ(layer_file("test-pattern/system.json")["sound"]["output"], "tv");
  EXPECT_EQ(app.status().text(), "sound output: TV speaker (for this machine)");
  UiRequests plain;
  plain.sound_output = 0;
  app.apply_ui_requests(plain);
  EXPECT_FALSE(app.audio_output().sound_output_tv);
  const nlohmann::json system = layer_file("test-pattern/system.json");
  // Going back removes the key rather than storing a second value. A missing file reads as null,
  // for which contains() is false, and the && keeps the const lookup of "sound" from running when
  // that key is absent.
  EXPECT_FALSE(system.contains("sound") && system["sound"].contains("output")) << system;
}

TEST_F(RequestsApp, ConfirmedCheatListIsSentAndKeptWithTheProfile) {
  give_game_profile(0x00c0ffee);
  // The three differ in mode and in the last field, whether the cheat is on. Of these only "vidas"
  // is both on and of the frame mode, so SetCheats carries one poke, at 0x5c00, while the profile
  // file keeps all three.
  Cheat lives{"vidas", 0x5c00, false, 9, cheat_mode_frame, true};
  Cheat once{"nivel", 0x5c01, true, 0x1234, cheat_mode_once, true};
  Cheat off{"apagado", 0x5c02, false, 1, cheat_mode_frame, false};
  app.interface()->pending_cheats.cheats = std::vector<Cheat>{lives, once, off};
  inside(app).machine_settings().take_cheat_requests();
  const auto sent = posted_of<commands::SetCheats>();
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].pokes.size(), 1u);
  EXPECT_EQ(sent[0].pokes[0].address, 0x5c00u);
  const nlohmann::json game = layer_file("games/00c0ffee.json");
  ASSERT_EQ(game["cheats"].size(), 3u) << game;
  EXPECT_EQ(game["cheats"][0]["mode"], "frame");
  EXPECT_EQ(game["cheats"][1]["mode"], "once");

  // Loading the profile again: the frame cheat held, the once cheat written once.
  posted.clear();
  inside(app).machine_settings().load_profile_cheats();
  ASSERT_EQ(posted_of<commands::SetCheats>().size(), 1u);
  // "apagado" is off and shows up in neither command: one poke is held for "vidas" and one is
  // written for "nivel".
  EXPECT_EQ(posted_of<commands::SetCheats>()[0].pokes.size(), 1u);
  ASSERT_EQ(posted_of<commands::PokeOnce>().size(), 1u);
  EXPECT_EQ(posted_of<commands::PokeOnce>()[0].pokes[0].address, 0x5c01u);
}

TEST_F(RequestsApp, ProfileWithoutCheatsClearsThePokes) {
  give_game_profile(0x0badf00d);
  inside(app).machine_settings().load_profile_cheats();
  // An empty list is posted rather than nothing at all, so that pokes held for an earlier profile
  // do not stay in force. There is nothing to write once, so no PokeOnce goes with it.
  ASSERT_EQ(posted_of<commands::SetCheats>().size(), 1u);
  EXPECT_TRUE(posted_of<commands::SetCheats>()[0].pokes.empty());
  EXPECT_TRUE(posted_of<commands::PokeOnce>().empty());
}

TEST_F(RequestsApp, ResetSettingsOnlyWhenConfirmed) {
  // Gives the reset something to lose in both places it touches: a recent file and a changed
  // scale. Applying the preferences also creates global.json, whose removal is checked at the end.
  inside(app).settings().save_recent_files("/tmp/a.tap");
  config::UiPreferences changed = app.settings().preferences();
  changed.scale = 3;
  app.apply_preferences(changed);
  ASSERT_TRUE(layer_file("global.json").is_object());
  UiRequests reset;
  reset.ask(MenuCommand::reset_settings);
  std::vector<std::string> asked;
  hooks.confirm = [&](std::string_view title, std::string_view, std::string_view yes, std::string_view no) {
    // The titles arrive as views, so they are copied into strings to be compared after the call.
    // Returning false stands for Cancel, after which scale and recent files must be as before.
    asked = {std::string(title), std::string(yes), std::string(no)};
    return false;
  };
  app.apply_ui_requests(reset);
  EXPECT_EQ(asked, (std::vector<std::string>{"Plenumbra", "Reset", "Cancel"}));
  EXPECT_EQ(app.settings().preferences().scale, 3);
  EXPECT_EQ(app.settings().recent_files().size(), 1u);

  hooks.confirm = [](auto...) { return true; };
  app.apply_ui_requests(reset);
  EXPECT_EQ(app.settings().preferences(), config::UiPreferences{});
  EXPECT_TRUE(app.settings().recent_files().empty());
  // The file is deleted, not rewritten with default values, so no global layer is left on disk.
  EXPECT_FALSE(std::filesystem::exists(root.path() / "config" / "global.json"));
  EXPECT_EQ(app.status().text(), "settings reset (machine options apply when the program restarts)");
}

TEST_F(RequestsApp, GameSettingsWinOverTheMachines) {
  // The machine's layer sets two keys and the game's layer, saved below, sets just one of them.
  // Layers combine key by key: swap_ports ends false from the game, while keyboard_mode stays
  // "character" from the machine.
  ASSERT_TRUE(launcher.config->save(ConfigTarget{ConfigScope::system, "test-pattern", {}},
                                    {{"input", {{"swap_ports", true}, {"keyboard_mode", "character"}}}}));
  inside(app).machine_settings().load_machine_settings();
  EXPECT_TRUE(app.machine_input().ports_swapped());
  EXPECT_TRUE(app.machine_input().keyboard_by_character());
  inside(app).content().current().content_crc32 = 0x11111111;
  ASSERT_TRUE(launcher.config->save(ConfigTarget{ConfigScope::game, "test-pattern", 0x11111111},
                                    {{"input", {{"swap_ports", false}}}}));
  // Saving a layer does not change the running app; its settings have to be loaded again, with the
  // content's checksum already in place, for the game's layer to count.
  inside(app).machine_settings().load_machine_settings();
  EXPECT_FALSE(app.machine_input().ports_swapped());
  EXPECT_TRUE(app.machine_input().keyboard_by_character());
  EXPECT_TRUE(app.settings().game_profile_active());
}

TEST_F(RequestsApp, TapeOptionGoesToTheGameOnlyWhenItSetsIt) {
  inside(app).content().current().content_crc32 = 0x22222222;
  // The content has a checksum but no profile that sets this option yet, so the choice is aimed at
  // the machine's layer.
  inside(app).machine_settings().change_machine_option("tape_sound", true);
  ASSERT_TRUE(app.dialog_answers().machine_choice().has_value());
  EXPECT_EQ(app.dialog_answers().machine_choice()->scope, ConfigScope::system);
  EXPECT_EQ(app.dialog_answers().machine_choice()->option_values.at("tape_sound"), true);
  ASSERT_TRUE(launcher.config->save(ConfigTarget{ConfigScope::game, "test-pattern", 0x22222222},
                                    {{"options", {{"tape_sound", false}}}}));
  // The game's layer now holds tape_sound, and it holds false: that the key is there decides the
  // scope, not its value. The settings are not loaded again in between, and the call still finds
  // the new layer.
  inside(app).machine_settings().change_machine_option("tape_sound", true);
  EXPECT_EQ(app.dialog_answers().machine_choice()->scope, ConfigScope::game);
}

TEST_F(RequestsApp, TapeRecorderAnswerIsCarriedOutBeforeThePictureWindowsOfTheSameFrame) {
  MachineSettings& settings = inside(app).machine_settings();
  std::vector<UiRequests> carried;
  // Records each request the settings code hands on and also applies it, since the second half
  // depends on the recorder's preference having really taken effect before the picture's is worked
  // out.
  const auto carry_out = [&](const UiRequests& requests) {
    carried.push_back(requests);
    app.apply_ui_requests(requests);
  };
  // A machine option of the recorder becomes the machine choice; nothing else is asked.
  app.interface()->pending_tape.option = TapeOptionChange{4, true};
  settings.take_tool_window_answers(app.running_session(), carry_out);
  ASSERT_TRUE(app.dialog_answers().machine_choice().has_value());
  EXPECT_EQ(app.dialog_answers().machine_choice()->option_values.at("tape_sound"), true);
  // The recorder's answer passes through carry_out once even for a machine option; it just carries
  // no preferences.
  ASSERT_EQ(carried.size(), 1u);
  EXPECT_FALSE(carried[0].preferences.has_value());

  // A preference of the recorder and a new picture in one frame: both are kept.
  const config::UiPreferences before = app.settings().preferences();
  // Option 1 is the autoload preference, where option 4 above was the machine's tape_sound. Both
  // windows end up changing the same preferences record, so a picture change built on a copy taken
  // too early would put the old autoload value back.
  app.interface()->pending_tape.option = TapeOptionChange{1, !before.tape_autoload};
  app.interface()->pending_picture = PictureSettingsRequests{PictureSettings{before.brightness + 10}, true, false};
  settings.take_tool_window_answers(app.running_session(), carry_out);
  // The total grows by one, not two: the recorder's change goes through carry_out, while the new
  // brightness reaches the preferences without it.
  ASSERT_EQ(carried.size(), 2u);
  ASSERT_TRUE(carried[1].preferences.has_value());
  EXPECT_EQ(carried[1].preferences->tape_autoload, !before.tape_autoload);
  EXPECT_EQ(app.settings().preferences().tape_autoload, !before.tape_autoload);
  EXPECT_EQ(app.settings().preferences().brightness, before.brightness + 10);
  // Nothing more waits for the next frame.
  settings.take_tool_window_answers(app.running_session(), carry_out);
  EXPECT_EQ(carried.size(), 2u);
}

TEST_F(RequestsApp, PortDeviceWaitsForTheSessionOnlyForAPort) {
  inside(app).machine_input().take_definition(two_empty_joystick_ports());
  app.apply_port_device("joystick2", "kempston");
  // Option names count ports from 1 and requested_device counts from 0, so "joystick2" is port 1.
  EXPECT_EQ(app.machine_input().requested_device(1), std::optional<std::string>("kempston"));
  // Taking the definition again drops the device remembered above; otherwise port 1 would still
  // hold "kempston" at the checks below.
  inside(app).machine_input().take_definition(two_empty_joystick_ports());
  // Five changes that name no port to wait for: a number past the two ports, a value that is not a
  // device name, an unrelated option, number 0, and no number at all.
  app.apply_port_device("joystick3", "kempston");
  app.apply_port_device("joystick2", true);
  app.apply_port_device("fast_load", true);
  app.apply_port_device("joystick0", "kempston");
  app.apply_port_device("joystick", "kempston");
  EXPECT_EQ(app.machine_input().requested_device(0), std::nullopt);
  EXPECT_EQ(app.machine_input().requested_device(1), std::nullopt);
  // Being no port does not stop the option from being sent: the first change and the five others
  // each post a SetOption.
  EXPECT_EQ(posted_of<commands::SetOption>().size(), 6u);
  // A refused post remembers nothing.
  accept = false;
  app.apply_port_device("joystick1", "kempston");
  EXPECT_FALSE(app.machine_input().requested_device(0).has_value());
}

TEST_F(RequestsApp, PastedProgramOrText) {
  // The definition decides how pasted text is taken. The same two lines are loaded as a BASIC
  // program on this machine and typed as plain keys on the test pattern.
  inside(app).content().current().definition = definition("zx-spectrum-48k");
  ASSERT_NE(app.content().current().definition, nullptr);
  app.paste_text("10 PRINT 1\n20 GO TO 10\n", UiText::clipboard_empty);
  ASSERT_EQ(posted_of<commands::BasicLoad>().size(), 1u);
  EXPECT_EQ(app.status().text(), "BASIC program: 2 lines");
  inside(app).content().current().definition = definition("test-pattern");
  app.paste_text("10 PRINT 1\n20 GO TO 10\n", UiText::clipboard_empty);
  EXPECT_EQ(posted_of<commands::TypeText>().size(), 1u);
  // The first line has 11 characters and the second 12, line ends included, which makes 23.
  EXPECT_EQ(app.status().text(), "typing 23 characters");
  // Two bytes of UTF-8 that form one character, so the count is 1 and the wording singular.
  app.paste_text("\xC3\xB1", UiText::clipboard_empty);
  EXPECT_EQ(app.status().text(), "typing 1 character");
  posted.clear();
  // Line ends alone count as no text: nothing is posted, and the status is the message the caller
  // passed in for that case.
  app.paste_text("\r\r\r", UiText::clipboard_empty);
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(app.status().text(), "the clipboard has no text");
  // A text the machine did not take is not said to be typed.
  accept = false;
  app.paste_text("hola", UiText::clipboard_empty);
  EXPECT_EQ(app.status().text(), "the machine is busy: nothing was done, try again");
}

TEST_F(RequestsApp, PreferencesAreSavedOnlyWhenChanged) {
  ASSERT_TRUE(app.audio_output().stream_open);
  // Puts the stream out of step with the preferences on purpose. Applying unchanged preferences
  // writes no file, yet it must still set the gain back to the chosen volume.
  SDL_SetAudioStreamGain(app.audio_output().stream, 0.25f);
  app.apply_preferences(app.settings().preferences());
  EXPECT_FALSE(std::filesystem::exists(root.path() / "config" / "global.json"));
  EXPECT_FLOAT_EQ(SDL_GetAudioStreamGain(app.audio_output().stream), app.settings().preferences().volume);

  config::UiPreferences fps = app.settings().preferences();
  fps.show_fps = !fps.show_fps;
  app.apply_preferences(fps);
  EXPECT_EQ(layer_file("global.json")["ui"]["show_fps"], fps.show_fps);

  config::UiPreferences quiet = app.settings().preferences();
  quiet.volume = 0.5f;
  // Muting brings the gain to 0 but leaves the volume preference at 0.5, so lifting it can restore
  // 0.5 without the volume being chosen again.
  quiet.muted = true;
  app.apply_preferences(quiet);
  EXPECT_FLOAT_EQ(SDL_GetAudioStreamGain(app.audio_output().stream), 0.0f);
  EXPECT_FLOAT_EQ(app.settings().preferences().volume, 0.5f);
  quiet.muted = false;
  app.apply_preferences(quiet);
  EXPECT_FLOAT_EQ(SDL_GetAudioStreamGain(app.audio_output().stream), 0.5f);
}

TEST_F(RequestsApp, GameSaveWithoutContentFails) {
  // There is no content here, so the game scope has no profile to save to. The call reports
  // failure and leaves the reason in the status, with nothing between the brackets.
  EXPECT_FALSE(inside(app).machine_settings().save_machine_input(ConfigScope::game, {{"swap_ports", true}}));
  EXPECT_EQ(app.status().text(), "could not save the configuration (): destino de configuracion invalido");
}

TEST_F(RequestsApp, CheatsWindowAsksForAReportEachTimeItOpens) {
  inside(app).machine_settings().show_cheats();
  const std::int64_t first = app.settings().last_search_report_ns();
  inside(app).machine_settings().show_cheats();
  EXPECT_EQ(posted_of<commands::MemorySearchReport>().size(), 2u);
  // Not strictly greater, since both calls can read the same clock value. The window is not closed
  // in between: a report is posted for each call.
  EXPECT_GE(app.settings().last_search_report_ns(), first);
  EXPECT_TRUE(app.interface()->cheats_state.window_open);
}

TEST_F(RequestsApp, FramesPerSecondRestartsWhenTheFrameNumberGoesBack) {
  // Measured last on a machine far into its run, two seconds ago; the running one is at a
  // lower frame number: the measure starts again rather than counting backwards.
  inside(app).pace().count_frames(1'000'000, steady_ns() - 2 * FrameRate::interval_ns);
  const double before = app.pace().frame_rate().value();
  app.run_ui_frame(false);
  // The restart only sets a new starting point; the rate shown stays the last one measured.
  EXPECT_EQ(app.pace().frame_rate().value(), before);
  EXPECT_GE(before, 0.0);
}

TEST_F(RequestsApp, BasicTextFiles) {
  // One byte more than 1 MiB (1,048,576), which is refused below with a read error.
  const auto big = root.write("grande.bas", std::string(1'048'577, 'x'));
  const auto blank = root.write("blanco.bas", std::string(" \t\r\n\n  \n"));
  // The byte F1 is ñ in Latin-1 and not valid UTF-8 in this place. The program posted must hold it
  // as C3 B1. The escape ends at the "o" because that is no hex digit.
  const auto latin = root.write("latin.bas", std::string("10 PRINT \"a\xF1o\"\n"));
  const std::pair<std::filesystem::path, std::string> cases[] = {
      {blank, "the file has no text"},
      {latin, "BASIC program: 1 line"},
  };
  for (const auto& [path, status] : cases) {
    app.interface()->pending_basic.load = BasicLoadRequest{path.string(), TypingOptions{}};
    inside(app).machine_settings().take_basic_requests(app.running_session());
    EXPECT_EQ(app.status().text(), status) << path;
  }
  // Two files were taken but just one program was posted: the blank one ends with its status
  // alone.
  ASSERT_EQ(posted_of<commands::BasicLoad>().size(), 1u);
  EXPECT_EQ(posted_of<commands::BasicLoad>()[0].program, "10 PRINT \"a\xC3\xB1o\"\n");
  app.interface()->pending_basic.load = BasicLoadRequest{big.string(), TypingOptions{}};
  inside(app).machine_settings().take_basic_requests(app.running_session());
  // Only the start of the message is compared, as the rest gives the cause. The count after it
  // shows that the oversized file posted nothing.
  EXPECT_TRUE(app.status().text().starts_with("could not read the text file: ")) << app.status().text();
  EXPECT_EQ(posted_of<commands::BasicLoad>().size(), 1u);
}

// Runs the app with a fake native chrome in place of a real one. It starts SDL and the machine
// itself, because the chrome factory has to be in the hooks before the interface is opened.
class ChromedRequestsApp : public WindowAppTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD));
    hooks.chrome_factory = [this](std::string_view, std::string_view, Logger&) {
      return std::make_unique<test::FakeChrome>(log);
    };
    ASSERT_TRUE(app.start_machine(setup(), false).has_value());
    app.open_interface();
  }
  // Shared by the test and the fake chrome, so what the chrome noted can be read by the test
  // whichever of them lets go first.
  std::shared_ptr<test::FakeChromeLog> log = std::make_shared<test::FakeChromeLog>();
  WindowApp app{launcher, std::nullopt, WindowOptions{"Plenumbra", {}, {}, false, "0.1.0", {}, false}, logger,
                hooks.window_hooks()};
};

TEST_F(ChromedRequestsApp, WaitingRequestsGoFirstThenTheNativeOnes) {
  // The cast also proves that the window took its chrome from the factory; through it the test can
  // place requests as if they came from native menus.
  auto* fake = dynamic_cast<test::FakeChrome*>(app.host_window().chrome());
  ASSERT_NE(fake, nullptr);
  UiRequests waiting;
  waiting.state_slot = 3;
  // Both sources ask for a different slot in the same frame, so the result tells their order: the
  // parked 3 is applied, the chrome is shown a model with 3, then its own 5 is applied and stays.
  inside(app).dialog_answers().park_requests(waiting);
  fake->requests.state_slot = 5;
  app.run_ui_frame(false);
  EXPECT_EQ(app.slots().chosen(), 5);
  // Both records must be emptied once used, or the same requests would be carried out again on the
  // next frame.
  EXPECT_EQ(app.dialog_answers().parked_requests(), UiRequests{});
  EXPECT_EQ(fake->requests, UiRequests{});
  ASSERT_TRUE(log->last_model.has_value());
  EXPECT_EQ(log->last_model->state_slot, 3u);  // the model the chrome saw came after the waiting ones
}

}  // namespace
}  // namespace plena::frontend

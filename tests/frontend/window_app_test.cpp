// The window application on SDL's offscreen video and dummy audio drivers, with the
// built-in test-pattern machine.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "imgui_internal.h"

#include "defs/display_name.hpp"
#include "defs/translations.hpp"
#include "defs/ui_language.hpp"
#include "frontend/chooser_entries.hpp"
#include "frontend/window_app_fixture.hpp"
#include "support/fake_chrome.hpp"
#include "support/forged_crc.hpp"
#include "util/file_io.hpp"

namespace plena::frontend {
namespace {

TEST_F(WindowAppTest, FrameLimitedRunEndsOnItsOwnAndRunsOnlyOnce) {
  WindowApp app(launcher, setup(), frames(20), logger, hooks.window_hooks());
  ASSERT_TRUE(app.run().has_value());
  EXPECT_TRUE(app.pace().frame_limit_reached());
  ASSERT_NE(app.running_session(), nullptr);
  ASSERT_NE(app.host_window().window(), nullptr);

  auto again = app.run();
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().kind, WindowErrorKind::window);
  EXPECT_EQ(again.error().message, "la ventana ya corrio");
}

// A test's launcher goes with it, right after its window; the next window's titles must not
// translate through the table it took along.
TEST_F(WindowAppTest, TranslationsInUseGoWithTheWindowThatRan) {
  {
    Launcher gone = make_launcher();
    WindowApp app(gone, setup(), frames(1), logger, hooks.window_hooks());
    ASSERT_TRUE(app.run().has_value());
    EXPECT_EQ(active_translations(), &gone.translations);
  }
  EXPECT_EQ(active_translations(), nullptr);
  const auto regional = std::ranges::find_if(launcher.catalogue.definitions,
                                             [](const MachineDefinition& d) { return !d.region.empty(); });
  ASSERT_NE(regional, launcher.catalogue.definitions.end());
  EXPECT_EQ(machine_display_name(*regional), regional->name + " (" + regional->region + ")");
}

TEST_F(WindowAppTest, QuitDuringTheChooserStartsNothing) {
  ASSERT_TRUE(SDL_Init(SDL_INIT_EVENTS));
  SDL_Event quit{};
  quit.type = SDL_EVENT_QUIT;
  ASSERT_TRUE(SDL_PushEvent(&quit));
  WindowOptions options;
  options.product_name = "Plenumbra";
  {
    WindowApp app(launcher, std::nullopt, options, logger, hooks.window_hooks());
    EXPECT_TRUE(app.run().has_value());
    EXPECT_EQ(app.running_session(), nullptr);
    // The drawn chooser was offered, for a first choice, on the default machine.
    ASSERT_NE(app.interface(), nullptr);
    const MachineChooserModel& picker = app.interface()->picker_state;
    EXPECT_TRUE(picker.startup);
    EXPECT_FALSE(picker.open);
    ASSERT_LT(picker.selected, picker.entries.size());
    ASSERT_NE(picker.entries[picker.selected].definition, nullptr);
    EXPECT_EQ(picker.entries[picker.selected].definition->id, "zx-spectrum-48k");
  }
  SDL_Quit();
}

TEST_F(StartedApp, StartOpensTheWindowAtTheMachinesSize) {
  ASSERT_NE(app.host_window().window(), nullptr);
  EXPECT_EQ(app.host_window().video().width(), 320u);
  EXPECT_EQ(app.host_window().video().height(), 240u);
  // A second start replaces the machine: its frames come from the new session only, counted
  // from its own start. (Comparing the sessions' addresses proves nothing: the new session
  // may be given the very memory the old one had.)
  const auto shown_frame = [&] { return app.running_session()->frame_buffers.front_frame().frame; };
  ASSERT_TRUE(frames_until(
      app, [&] { return shown_frame() >= 20; }, 100));
  ASSERT_TRUE(app.start_machine(setup(), false).has_value());
  ASSERT_NE(app.running_session(), nullptr);
  ASSERT_TRUE(frames_until(
      app, [&] { return shown_frame() > 0; }, 30));
  EXPECT_LT(shown_frame(), 20u);
}

TEST_F(StartedApp, TitleShowsMachineContentAndPause) {
  set_current_ui_language(UiLanguage::en);
  inside(app).content().current().content_name = "juego.tap";
  SessionEvent paused = events::Paused{};
  app.handle_session_event(paused);
  const std::string title = app.title_text();
  EXPECT_TRUE(title.starts_with("Plenumbra - ")) << title;
  EXPECT_TRUE(title.ends_with(" - juego.tap [paused]")) << title;
}

TEST_F(StartedApp, PictureOfNoSizeIsSizedAs320By240) {
  ASSERT_TRUE(inside(app).host_window().take_video_geometry(VideoGeometry{0, 0, 0, 0, 0.0}).has_value());
  EXPECT_EQ(app.host_window().video().width(), 320u);
  EXPECT_EQ(app.host_window().video().height(), 240u);
}

TEST_F(StartedApp, HugeGeometryIsRefused) {
  auto created =
      inside(app).host_window().create_window(VideoGeometry{357913942, 240, 0, 0, 0.0}, app.settings().preferences());
  ASSERT_FALSE(created.has_value());
  EXPECT_EQ(created.error().message, "geometria de video invalida");
  // The old window stays.
  EXPECT_NE(app.host_window().window(), nullptr);
}

TEST_F(StartedApp, SessionEndWithoutErrorStopsTheRun) {
  SessionEvent ended = events::SessionEnded{};
  app.handle_session_event(ended);
  ASSERT_TRUE(app.run_error().has_value());
  EXPECT_EQ(app.run_error()->kind, WindowErrorKind::session);
  EXPECT_EQ(app.run_error()->error_kind, ErrorKind::internal);
  EXPECT_EQ(app.run_error()->message, "la emulacion se detuvo");
}

TEST_F(StartedApp, SessionEndAfterAnErrorCarriesThatError) {
  SessionEvent error =
      events::ErrorReported{SessionError{ErrorKind::content_unrecognized, "no es de esta maquina", "zx81"}};
  SessionEvent ended = events::SessionEnded{};
  app.handle_session_event(error);
  app.handle_session_event(ended);
  ASSERT_TRUE(app.run_error().has_value());
  EXPECT_EQ(app.run_error()->error_kind, ErrorKind::content_unrecognized);
  EXPECT_EQ(app.run_error()->detail, "zx81");
}

TEST_F(StartedApp, QuitMidBatchStillHandlesTheRestAndOneFrame) {
  set_current_ui_language(UiLanguage::en);
  app.run_hotkey(config::HotkeyAction::turbo);
  ASSERT_TRUE(app.pace().turbo_held());
  // The free run is seen before the batch: its news would otherwise be read as a fast load.
  ASSERT_TRUE(frames_until(app, [&] { return app.pace().unthrottled(); }));
  SDL_Event quit{};
  quit.type = SDL_EVENT_QUIT;
  SDL_Event focus{};
  focus.type = SDL_EVENT_WINDOW_FOCUS_LOST;
  focus.window.windowID = SDL_GetWindowID(app.host_window().window());
  ASSERT_TRUE(SDL_PushEvent(&quit));
  ASSERT_TRUE(SDL_PushEvent(&focus));
  app.running_session()->events.push(events::StateLoaded{});
  app.run_pass();
  EXPECT_FALSE(app.pace().running());
  EXPECT_FALSE(app.pace().turbo_held());
  EXPECT_EQ(app.status().text(), current_ui_text(UiText::state_loaded));
}

TEST_F(StartedApp, BackgroundPauseNeverResumesTheUsersPause) {
  const auto pause_in_background = [&](bool on) {
    change_preferences(app, [on](config::UiPreferences& p) { p.pause_in_background = on; });
  };
  pause_in_background(true);
  SDL_HideWindow(app.host_window().window());  // a hidden window has no input focus
  SessionEvent paused = events::Paused{};      // the user paused first
  app.handle_session_event(paused);
  app.run_pass();
  EXPECT_FALSE(app.pace().auto_paused());
  pause_in_background(false);
  app.run_pass();
  EXPECT_FALSE(app.pace().auto_paused());

  SessionEvent resumed = events::Resumed{};
  app.handle_session_event(resumed);
  pause_in_background(true);
  app.run_pass();
  EXPECT_TRUE(app.pace().auto_paused());
  pause_in_background(false);
  app.run_pass();
  EXPECT_FALSE(app.pace().auto_paused());
}

TEST_F(StartedApp, SkippedFrameEndsThePassWithoutSleeping) {
  // A stream open with an empty ring: the next new frame is given up.
  ASSERT_TRUE(app.audio_output().stream_open);  // the dummy driver plays the pattern's tone
  inside(app).audio_output().target_samples = 1u << 20;
  PassOutcome outcome;
  frames_until(
      app, [] { return false; }, 1, [&] { return outcome = app.run_pass(); });  // the first new frame
  ASSERT_TRUE(outcome.took_frame);
  EXPECT_TRUE(outcome.skipped_frame);
  EXPECT_FALSE(outcome.slept);
  EXPECT_EQ(app.pace().frame_skip().skipped_frames, 1u);
}

TEST_F(StartedApp, MousePortFollowsTheSettingAmongThePorts) {
  inside(app).machine_input().take_definition(two_empty_joystick_ports());
  const InputDeviceInfo joysticks[] = {{PLENA_INPUT_JOYSTICK, "joystick", "Joystick"},
                                       {PLENA_INPUT_JOYSTICK, "joystick", "Joystick"}};
  inside(app).machine_input().take_ports(joysticks);
  struct Case {
    std::uint8_t setting;
    std::optional<std::uint32_t> port;
  } const cases[] = {{1, 0}, {2, 1}, {3, std::nullopt}};
  for (const Case& c : cases) {
    change_preferences(app, [&](config::UiPreferences& p) { p.pointer.mouse_port = c.setting; });
    EXPECT_EQ(app.machine_input().mouse_port(), c.port) << int(c.setting);
  }
  // Automatic picks the first port with a device; the test machine's ports have none.
  change_preferences(app, [](config::UiPreferences& p) { p.pointer.mouse_port = 0; });
  EXPECT_EQ(app.machine_input().mouse_port(), std::nullopt);
}

TEST_F(StartedApp, PassDrawsTheMachinesPicture) {
  frames_until(app, [&] { return app.host_window().presenter().last_frame != 0; });
  ASSERT_NE(app.host_window().presenter().last_frame, 0u);
  // The whole 320 x 240 frame, placed in the window below the menu bar and toolbar.
  EXPECT_EQ(app.host_window().picture_layout().frame_width, 320u);
  EXPECT_EQ(app.host_window().picture_layout().source.w, 320.0f);
  EXPECT_GE(app.host_window().picture_layout().destination.y, 49.0f);
}

class ChromedApp : public WindowAppTest {
 protected:
  ChromedApp() {
    factory = [this](std::string_view, std::string_view, Logger&) {
      auto made = std::make_unique<test::FakeChrome>(log);
      made->choices = choices;
      return made;
    };
  }
  std::shared_ptr<test::FakeChromeLog> log = std::make_shared<test::FakeChromeLog>();
  std::vector<std::optional<MachineChoice>> choices;
  ChromeFactory factory;
};

TEST_F(ChromedApp, ChromeIsRefreshedSizedAndTitled) {
  set_current_ui_language(UiLanguage::en);
  {
    WindowApp app(launcher, setup(), frames(3), logger, hooks.window_hooks());
    hooks.chrome_factory = factory;
    ASSERT_TRUE(app.run().has_value());
    ASSERT_NE(app.host_window().chrome(), nullptr);
    EXPECT_GE(log->refreshes, 2);  // at creation and at every fit
    ASSERT_FALSE(log->fits.empty());
    // 320 x 240 square pixels at the default scale 2, with room for scale 6.
    EXPECT_EQ(app.host_window().max_scale(), 6);
    EXPECT_EQ(log->fits.back(), (VideoSize{640, 480}));
    ASSERT_FALSE(log->titles.empty());
    EXPECT_TRUE(log->titles.back().starts_with("Plenumbra - ")) << log->titles.back();
    EXPECT_EQ(log->frame_callbacks, 1);

    app.run_hotkey(config::HotkeyAction::fullscreen);
    app.run_hotkey(config::HotkeyAction::fullscreen);
    EXPECT_EQ(log->fullscreen_changes, (std::vector<bool>{true, false}));
    EXPECT_FALSE(log->destroyed);
  }
  EXPECT_TRUE(log->destroyed);
}

// The native chrome's modal loops ask for repaints; one asked while a frame is being drawn
// (here from the chrome's refresh, inside the pass's frame) draws nothing.
TEST_F(ChromedApp, ARepaintAskedInsideAFrameDrawsNothing) {
  WindowApp app(launcher, std::nullopt, frames(1), logger, hooks.window_hooks());
  ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO));
  int asked = 0;
  int drawn = 0;
  hooks.chrome_factory = [&](std::string_view, std::string_view, Logger&) {
    auto made = std::make_unique<test::FakeChrome>(log);
    made->on_refresh = [&] {
      if (!app.interface()) return;
      const int before = app.interface()->context()->FrameCount;
      const std::uint64_t shown = app.host_window().presenter().last_frame;
      app.redraw();
      ++asked;
      if (app.interface()->context()->FrameCount != before || app.host_window().presenter().last_frame != shown)
        ++drawn;
    };
    return made;
  };
  ASSERT_TRUE(app.start_machine(setup(), false).has_value());
  app.open_interface();
  frames_until(app, [&] { return asked >= 3; });
  EXPECT_GE(asked, 3);
  EXPECT_EQ(drawn, 0);
  // Outside a frame the same repaint draws.
  const int before = app.interface()->context()->FrameCount;
  app.redraw();
  EXPECT_EQ(app.interface()->context()->FrameCount, before + 1);
}

TEST_F(ChromedApp, SmallWorkAreaLimitsTheScale) {
  WindowApp app(launcher, std::nullopt, frames(1), logger, hooks.window_hooks());
  hooks.chrome_factory = [this](std::string_view, std::string_view, Logger&) {
    auto made = std::make_unique<test::FakeChrome>(log);
    made->room = VideoSize{700, 500};
    return made;
  };
  ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO));
  change_preferences(app, [](config::UiPreferences& p) { p.scale = 3; });
  ASSERT_TRUE(app.start_machine(setup(), false).has_value());
  EXPECT_EQ(app.host_window().max_scale(), 2);
  EXPECT_EQ(log->fits.back(), (VideoSize{640, 480}));
}

TEST_F(ChromedApp, ChooserAnswerStartsTheMachineAndIsRemembered) {
  choices.push_back(MachineChoice{"test-pattern", ConfigScope::global, {}});
  WindowApp app(launcher, std::nullopt, frames(2), logger, hooks.window_hooks());
  hooks.chrome_factory = factory;
  ASSERT_TRUE(app.run().has_value());
  ASSERT_NE(app.running_session(), nullptr);
  EXPECT_EQ(log->chooser_calls, 1);
  auto* fake = dynamic_cast<test::FakeChrome*>(app.host_window().chrome());
  ASSERT_NE(fake, nullptr);
  // A fresh configuration preselects the 48K; the hidden test machine is not offered
  // while it does not run.
  EXPECT_EQ(fake->preselected_id, "zx-spectrum-48k");
  EXPECT_FALSE(fake->offered.empty());
  const bool offered = std::any_of(fake->offered.begin(), fake->offered.end(), [](const MachineChooserEntry& e) {
    return e.definition && e.definition->id == "test-pattern";
  });
  EXPECT_FALSE(offered);
  const ConfigLayer global = launcher.config->load(ConfigTarget{});
  EXPECT_EQ(global.machine, std::optional<std::string>("test-pattern"));
}

TEST_F(ChromedApp, ChooserWithoutAnswerEndsTheRunQuietly) {
  choices.push_back(std::nullopt);
  WindowApp app(launcher, std::nullopt, frames(2), logger, hooks.window_hooks());
  hooks.chrome_factory = factory;
  EXPECT_TRUE(app.run().has_value());
  EXPECT_EQ(app.running_session(), nullptr);
  EXPECT_EQ(log->chooser_calls, 1);
}

TEST_F(ChromedApp, ChooserEntriesCarryEveryOptionValue) {
  RunInfo running;
  const std::vector<MachineChooserEntry> entries = chooser_entries(launcher, running, logger);
  ASSERT_FALSE(entries.empty());
  // The running machine is offered even when hidden.
  const MachineDefinition* pattern = find_definition(launcher.catalogue.definitions, "test-pattern");
  ASSERT_NE(pattern, nullptr);
  ASSERT_TRUE(pattern->hidden);
  running.definition = pattern;
  const std::vector<MachineChooserEntry> with_running = chooser_entries(launcher, running, logger);
  EXPECT_EQ(with_running.size(), entries.size() + 1);
  for (const MachineChooserEntry& entry : entries) {
    ASSERT_NE(entry.definition, nullptr);
    EXPECT_FALSE(entry.definition->hidden) << entry.definition->id;
    for (const MachineOption& option : entry.definition->options) {
      EXPECT_TRUE(entry.option_values.contains(option.id)) << entry.definition->id << " " << option.id;
    }
  }
}

// An index of the bios folder that places a ROM's file under a wrong CRC-32 does not make
// the chooser call the ROM missing: the files are read again first.
TEST_F(ChromedApp, ChooserReadsTheBiosFilesBeforeItCallsARomMissing) {
  root.write("bios/cualquiera.bin", test::with_crc(std::vector<std::uint8_t>(8188, 0x5A), 0x4b1dd6eb));
  make_launcher().bios_index();
  const std::string whole = "[1260246763,8192,0,0]";  // the CRC-32 4b1dd6eb of all 8192 bytes
  std::string text = test::read_text(root / "config" / "bios-index.json");
  ASSERT_NE(text.find(whole), std::string::npos) << text;
  text.replace(text.find(whole), whole.size(), "[1260246764,8192,0,0]");
  root.write("config/bios-index.json", text);

  const std::vector<MachineChooserEntry> entries = chooser_entries(launcher, RunInfo{}, logger);
  const auto zx81 = std::ranges::find_if(entries, [](const auto& e) { return e.definition->id == "zx81"; });
  ASSERT_NE(zx81, entries.end());
  EXPECT_TRUE(zx81->missing_bios.empty()) << zx81->missing_bios.size();
}

// A file bearing a ROM's name with another CRC-32 is told as such in the chooser's BIOS lines,
// as the run and -verifyroms tell it, not as a missing file.
TEST_F(ChromedApp, TheChooserTellsARomOfTheRightNameWithAnotherCrc) {
  root.write("bios/spectrum.rom", test::with_crc(std::vector<std::uint8_t>(16380, 0x5A), 0x12345678));
  Launcher fresh = make_launcher();
  std::vector<MachineChooserEntry> entries = chooser_entries(fresh, RunInfo{}, logger);
  MachineChooserModel model;
  model.set_entries(std::move(entries), "zx-spectrum-48k", false, false);
  const std::vector<std::string> lines = model.bios_lines();
  ASSERT_EQ(lines.size(), 1u) << fmt::format("{}", fmt::join(lines, "\n"));
  EXPECT_EQ(lines[0], "bios/spectrum.rom está, pero su CRC es 12345678 y se espera ddee531f");
}

}  // namespace
}  // namespace plena::frontend

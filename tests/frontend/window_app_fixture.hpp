// A window application over the test-pattern machine in a temporary data root, on SDL's
// offscreen video and dummy audio drivers unless the environment names others.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "app/data_root.hpp"
#include "config/file_config_store.hpp"
#include "data/embedded_data.hpp"
#include "defs/ui_language.hpp"
#include "frontend/window_app.hpp"
#include "frontend/window_app_probe.hpp"
#include "support/temp_dir.hpp"

namespace plena::frontend {

// Passes (`pass`, the window's own by default) until `done` holds, or until the window has
// taken `frames` new frames of the running machine without it. Frames bound the wait, not
// passes or time: a loaded host runs more or fewer passes per frame, but a command the
// session takes is answered before the frame after next, however slowly either side runs.
// A paused machine gives no frames to count.
inline bool frames_until(WindowApp& app, const std::function<bool()>& done, int frames = 30,
                         const std::function<PassOutcome()>& pass = {}) {
  for (int taken = 0; taken < frames && !app.run_error();) {
    if ((pass ? pass() : app.run_pass()).took_frame) ++taken;
    if (done()) return true;
  }
  return false;
}

// Passes while the window takes `frames` new frames of the running machine: what a test
// looks for after them (or makes sure did not happen) has had that much of the machine's own
// time, however many passes a loaded host runs meanwhile.
inline void take_frames(WindowApp& app, int frames) {
  frames_until(
      app, [] { return false; }, frames);
}

// What a test answers in place of the person, the desktop and the session's queue. The
// window's hooks ask these, so a test may change them at any point.
struct TestHooks {
  ConfirmFunction confirm = confirm_box;
  ErrorBoxFunction error_box = show_error_box;
  FileDialogShower file_dialog = show_sdl_file_dialog;
  ChromeFactory chrome_factory = default_chrome_factory;
  // Takes a posted command and answers whether it was queued; none leaves it to the session.
  std::function<bool(SessionCommand command, std::int64_t wait_ms)> command_sink;

  WindowHooks window_hooks() {
    WindowHooks made;
    made.confirm = [this](auto... a) { return confirm && confirm(a...); };
    made.error_box = [this](auto... a) {
      if (error_box) error_box(a...);
    };
    made.file_dialog = [this](std::unique_ptr<FileDialogRequest> request, SDL_Window* window, bool save) {
      if (file_dialog) file_dialog(std::move(request), window, save);
    };
    made.chrome_factory = [this](auto... a) {
      return chrome_factory ? chrome_factory(a...) : std::unique_ptr<NativeChrome>();
    };
    made.command_sink = [this](SessionCommand& command, std::int64_t wait_ms) -> std::optional<bool> {
      if (!command_sink) return std::nullopt;
      return command_sink(std::move(command), wait_ms);
    };
    return made;
  }
};

// Quits SDL once every window application of the test is gone, whoever started it.
struct SdlQuit {
  ~SdlQuit() { SDL_Quit(); }
};

// A definition's input section with two joystick ports, nothing plugged into either.
inline nlohmann::json two_empty_joystick_ports() {
  return {{"input",
           {{"joystick_table", "test-pattern"}, {"joystick_devices", {"joystick"}}, {"joysticks", {"none", "none"}}}}};
}

// Applies the window's preferences with one change, as a settings dialog does.
inline void change_preferences(WindowApp& app, const std::function<void(config::UiPreferences&)>& change) {
  config::UiPreferences next = app.settings().preferences();
  change(next);
  app.apply_preferences(std::move(next));
}

class WindowAppTest : public testing::Test {
 protected:
  WindowAppTest() : launcher(make_launcher()) {
    // An X server run of these tests chooses its driver itself.
    setenv("SDL_VIDEO_DRIVER", "offscreen", 0);
    setenv("SDL_AUDIO_DRIVER", "dummy", 0);
  }
  ~WindowAppTest() override { set_current_ui_language(saved_language); }

  Launcher make_launcher() {
    const UserFolders folders = user_folders(root.path());
    std::vector<plena_core_entry_fn> built;
    for (const plena_core_entry_fn entry : plena_builtin_cores) {
      if (entry != nullptr) built.push_back(entry);
    }
    return Launcher(folders, load_embedded_data_files(), built.data(), built.size(), logger,
                    std::make_unique<config::FileConfigStore>(folders.config, logger));
  }

  SessionSetup setup(const char* machine = "test-pattern",
                     const std::optional<std::filesystem::path>& content = std::nullopt) {
    LaunchRequest request;
    request.machine = machine;
    request.content = content;
    auto made = launcher.make_session_config(request);
    EXPECT_TRUE(made.has_value()) << (made ? "" : made.error().message);
    return std::move(*made);
  }

  WindowOptions frames(std::uint64_t count) {
    WindowOptions options;
    options.product_name = "Plenumbra";
    options.frame_limit = count;
    return options;
  }

  SdlQuit sdl_quit;
  test::TempDir root;
  Logger logger;
  Launcher launcher;
  const UiLanguage saved_language = current_ui_language();
  TestHooks hooks;
};

// A started test-pattern machine in a window.
class StartedApp : public WindowAppTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD));
    ASSERT_TRUE(app.start_machine(setup(), false).has_value());
  }
  WindowApp app{launcher, std::nullopt, WindowOptions{"Plenumbra", {}, {}, false, "0.1.0", {}, false}, logger,
                hooks.window_hooks()};
};

// A started machine, in English, whose posted commands are recorded in place of the
// session's queue; `accept` answers the posts.
class RecordingApp : public StartedApp {
 protected:
  void SetUp() override {
    StartedApp::SetUp();
    set_current_ui_language(UiLanguage::en);
    hooks.command_sink = [this](SessionCommand command, std::int64_t) {
      posted.push_back(std::move(command));
      return accept;
    };
  }

  template <typename Command>
  std::vector<Command> posted_of() const {
    std::vector<Command> found;
    for (const SessionCommand& command : posted) {
      if (const auto* c = std::get_if<Command>(&command)) found.push_back(*c);
    }
    return found;
  }

  std::vector<SessionCommand> posted;
  bool accept = true;
};

}  // namespace plena::frontend

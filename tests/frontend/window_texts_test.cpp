// What the window says, read as a person reads it: a question box that fits the screen,
// an error that waits to be seen, status texts that are true (speed, new media, drive
// names in the interface's language). Driven through the real main loop with the real ROMs
// where a machine needs them.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "frontend/window_app_fixture.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"
#include "ui/bars.hpp"
#include "ui/menu_model.hpp"
#include "ui/status_texts.hpp"

namespace plena::frontend {
namespace {

constexpr std::int64_t seconds_ns = 1'000'000'000;

bool x_server() {
  const char* driver = std::getenv("SDL_VIDEO_DRIVER");
  return driver && std::string_view(driver) == "x11" && std::getenv("DISPLAY");
}

// The output of a shell command, through a file: a pipe opened while the message box forks
// its process would stay open in that process, and reading it would never end.
std::string command_output(const std::string& command) {
  const test::TempDir folder;
  const auto file = folder.path() / "output.txt";
  std::system(fmt::format("{} > '{}' 2>/dev/null", command, file.string()).c_str());
  return test::read_text(file);
}

// The real question box on the X server as a person meets it: found by its title among the
// server's windows, given the keyboard and dismissed with Esc (one that will not go, off
// the screen say, is closed by the server). Its geometry "WxH+X+Y" as first seen, empty when
// it never showed, and whether the box reported an acceptance.
struct SeenBox {
  std::string geometry;
  bool accepted = false;
};
SeenBox dismissed_question_box(const std::string& title, std::string_view question, std::string_view yes,
                               std::string_view no) {
  std::atomic<bool> answered = false;
  SeenBox seen;
  std::thread person([&] {
    const std::regex line(fmt::format("(0x[0-9a-f]+) \"{}\": \\(.*\\)\\s+(\\d+x\\d+\\+-?\\d+\\+-?\\d+)", title));
    for (int attempt = 0; attempt < 200 && !answered; ++attempt) {
      const std::string tree = command_output("xwininfo -root -tree");
      std::smatch found;
      if (!std::regex_search(tree, found, line)) {
        std::system("sleep 0.1");
        continue;
      }
      if (seen.geometry.empty()) seen.geometry = found[2];
      const std::string id = found[1];
      std::system((attempt < 20 ? fmt::format("xdotool windowfocus --sync {} sleep 0.3 key Escape >/dev/null 2>&1", id)
                                : fmt::format("xdotool windowkill {} >/dev/null 2>&1", id))
                      .c_str());
    }
  });
  seen.accepted = confirm_box(title, question, yes, no);
  answered = true;
  person.join();
  return seen;
}

// The real question box on the X server: its window, found by its title, must lie within
// the screen; then Esc dismisses it.
TEST(QuestionBox, TheLongestQuestionWrapsToFitTheScreen) {
  if (!x_server()) GTEST_SKIP() << "needs the X server of the xvfb run";
  if (std::system("command -v xdotool >/dev/null 2>&1 && command -v xwininfo >/dev/null 2>&1") != 0) {
    PLENA_SKIP_ABSENT() << "xdotool or xwininfo is missing";
  }
  int screen_width = 0;
  int screen_height = 0;
  ASSERT_EQ(std::sscanf(command_output("xdotool getdisplaygeometry").c_str(), "%d %d", &screen_width, &screen_height),
            2);
  for (const UiLanguage language : {UiLanguage::en, UiLanguage::de}) {
    const std::string title = fmt::format("Frage {}", ui_language_code(language));
    const std::string question(ui_text_cell(UiText::reset_question, language));
    const SeenBox box = dismissed_question_box(title, question, "Reset", "Cancel");
    const std::string geometry = box.geometry;
    EXPECT_FALSE(box.accepted);
    std::smatch size;
    ASSERT_TRUE(std::regex_search(geometry, size, std::regex("(\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)")))
        << "box never seen";
    const int width = std::stoi(size[1]);
    const int left = std::stoi(size[3]);
    EXPECT_GE(left, 0) << geometry;
    EXPECT_LE(left + width, screen_width) << geometry;
    EXPECT_LE(width, 1024 - 2 * 64) << geometry << ": wider than a 1024-pixel screen comfortably holds";
  }
}

// The real question box's width on the X server, dismissed with Esc once seen; 0 when it
// never showed.
int question_box_width(const std::string& title, std::string_view question) {
  const std::string geometry = dismissed_question_box(title, question, ui_text_cell(UiText::reset, UiLanguage::de),
                                                      ui_text_cell(UiText::chooser_cancel, UiLanguage::de))
                                   .geometry;
  return geometry.empty() ? 0 : std::stoi(geometry);
}

// Umlauts with no locale named, or one that is not installed: the German question and its
// buttons draw whole, as wide as under a UTF-8 locale.
TEST(QuestionBox, TextDrawsWholeWhateverLocaleTheEnvironmentNames) {
  if (!x_server()) GTEST_SKIP() << "needs the X server of the xvfb run";
  if (std::system("command -v xdotool >/dev/null 2>&1 && command -v xwininfo >/dev/null 2>&1") != 0) {
    PLENA_SKIP_ABSENT() << "xdotool or xwininfo is missing";
  }
  const std::string question(ui_text_cell(UiText::reset_question, UiLanguage::de));
  struct Saved {
    const char* name;
    std::optional<std::string> value;
  };
  std::vector<Saved> saved;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    unsetenv(name);
  }
  setenv("LC_ALL", "C.UTF-8", 1);
  const int whole = question_box_width("Frage utf8", question);
  unsetenv("LC_ALL");
  const int without = question_box_width("Frage ohne", question);
  setenv("LC_ALL", "xx_XX.UTF-8", 1);
  const int missing = question_box_width("Frage fehlt", question);
  for (const Saved& s : saved) {
    if (s.value) {
      setenv(s.name, s.value->c_str(), 1);
    } else {
      unsetenv(s.name);
    }
  }
  ASSERT_GT(whole, 0);
  EXPECT_EQ(without, whole);
  EXPECT_EQ(missing, whole);
}

// A file name of 120 letters without a space, in the switch question: the box still fits a
// 1024-pixel screen with room to spare.
TEST(QuestionBox, ALongNameWithoutSpacesBreaksToFitTheScreen) {
  if (!x_server()) GTEST_SKIP() << "needs the X server of the xvfb run";
  if (std::system("command -v xdotool >/dev/null 2>&1 && command -v xwininfo >/dev/null 2>&1") != 0) {
    PLENA_SKIP_ABSENT() << "xdotool or xwininfo is missing";
  }
  const std::string name = std::string(120, 'x') + ".dsk";
  const std::string question = format_text(ui_text_cell(UiText::switch_question, UiLanguage::en), name, "CPC 6128",
                                           "ZX Spectrum 48K", "CPC 6128");
  const int width = question_box_width("Long name", question);
  ASSERT_GT(width, 0);
  EXPECT_LE(width, 1024 - 2 * 64);
}

TEST(QuestionBox, LongLinesBreakAtSpacesOwnBreaksStay) {
  EXPECT_EQ(wrap_box_text("uno dos tres cuatro", 8), "uno dos\ntres\ncuatro");
  EXPECT_EQ(wrap_box_text("uno\n\ndos tres", 7), "uno\n\ndos\ntres");
  // Characters count, not bytes; a word longer than a line is broken where lines fill.
  EXPECT_EQ(wrap_box_text("ñandú ñandú ñandú", 11), "ñandú ñandú\nñandú");
  EXPECT_EQ(wrap_box_text("a larguísimapalabra b", 5), "a\nlargu\nísima\npalab\nra b");
  EXPECT_EQ(wrap_box_text(std::string(10, 'x') + ".dsk", 4), "xxxx\nxxxx\nxx.d\nsk");
  EXPECT_EQ(wrap_box_text("corto", 64), "corto");
}

// A window over a machine started from its real ROMs, in English, reporting as it runs.
class TextsApp : public WindowAppTest {
 protected:
  void start(const char* machine, std::initializer_list<const char*> roms) {
    std::filesystem::create_directories(root.path() / "bios");
    for (const char* name : roms) {
      const auto file = test::testdata_file(std::filesystem::path("roms") / name);
      if (!file) PLENA_SKIP_ABSENT() << "test data absent: roms/" << name;
      std::filesystem::copy_file(*file, root.path() / "bios" / name);
    }
    ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD));
    set_current_ui_language(UiLanguage::en);
    ASSERT_TRUE(app.start_machine(setup(machine), false).has_value());
    app.open_interface();
  }

  // Passes until `done` holds, or until the window has taken `frames` frames without it.
  bool passes_until(const std::function<bool()>& done, int frames = 300) { return frames_until(app, done, frames); }

  // Passes until the machine has run `frames` more frames: the window takes at most one of
  // its frames a pass, so it has by the time the window took as many.
  void run_frames(std::uint64_t frames) {
    const std::uint64_t until = app.running_session()->frame_buffers.front_frame().frame + frames;
    ASSERT_TRUE(passes_until([&] { return app.running_session()->frame_buffers.front_frame().frame >= until; },
                             static_cast<int>(frames)));
  }

  void key(SDL_Scancode scancode, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
    event.key.windowID = SDL_GetWindowID(app.host_window().window());
    event.key.scancode = scancode;
    event.key.down = down;
    ASSERT_TRUE(SDL_PushEvent(&event));
  }

  WindowApp app{launcher, std::nullopt, WindowOptions{"Plenumbra", {}, {}, false, "0.1.0", {}, false}, logger,
                hooks.window_hooks()};
};

// An error stays on the bar past its six seconds, until the user's next key press or
// click; a plain report goes at six seconds.
TEST_F(TextsApp, AnErrorWaitsForTheNextKeyPressAReportDoesNot) {
  ASSERT_NO_FATAL_FAILURE(start("test-pattern", {}));
  if (IsSkipped()) return;
  if (std::system("command -v zenity >/dev/null 2>&1") == 0) GTEST_SKIP() << "zenity would show the dialog";
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) GTEST_SKIP() << "a desktop portal may show the dialog";
  const std::string prefix = "could not open the file dialog: ";
  app.open_file_dialog(FileDialogPurpose::InsertTape, 0);
  ASSERT_TRUE(passes_until([&] { return app.status().text().starts_with(prefix); }, 200)) << app.status().text();
  inside(app).status().backdate(7 * seconds_ns);
  app.run_pass();
  EXPECT_TRUE(app.build_ui_model().status_message_fresh) << "the error went unseen";

  key(SDL_SCANCODE_A, true);
  app.run_pass();
  key(SDL_SCANCODE_A, false);
  app.run_pass();
  EXPECT_FALSE(app.build_ui_model().status_message_fresh) << "the error outlived the next key press";

  app.show_status("state saved");
  inside(app).status().backdate(7 * seconds_ns);
  EXPECT_FALSE(app.build_ui_model().status_message_fresh);
}

// Running fast because the user asked for it is not loading: neither a speed from the
// menu nor the turbo key says "loading at maximum speed".
TEST_F(TextsApp, FasterByChoiceDoesNotClaimLoading) {
  ASSERT_NO_FATAL_FAILURE(start("test-pattern", {}));
  if (IsSkipped()) return;
  const std::string loading(ui_text_cell(UiText::fast_loading, UiLanguage::en));
  UiRequests four;
  four.speed = 4;
  app.apply_ui_requests(four);
  run_frames(40);
  EXPECT_NE(app.status().text(), loading);
  UiModel model = app.build_ui_model();
  EXPECT_FALSE(model.fast_loading);
  ASSERT_GE(build_status_parts(model).size(), 2u);
  EXPECT_EQ(build_status_parts(model)[1].text, "4x");

  UiRequests normal;
  normal.speed = 1;
  app.apply_ui_requests(normal);
  run_frames(10);
  key(static_cast<SDL_Scancode>(app.settings()
                                    .preferences()
                                    .shortcuts.chords[static_cast<std::size_t>(config::HotkeyAction::turbo)]
                                    .scancode),
      true);
  run_frames(40);
  EXPECT_EQ(app.pace().speed(), 0u) << "the turbo key was not held";
  EXPECT_NE(app.status().text(), loading);
  EXPECT_FALSE(app.build_ui_model().fast_loading);
}

// The session's word of a free run it began at 4x, coming after the window went back to the
// normal speed (a busy host is late with it), is no load.
TEST_F(TextsApp, AFreeRunToldLateAfterTheSpeedWentBackIsNoLoad) {
  ASSERT_NO_FATAL_FAILURE(start("test-pattern", {}));
  if (IsSkipped()) return;
  const std::string loading(ui_text_cell(UiText::fast_loading, UiLanguage::en));
  UiRequests normal;
  normal.speed = 1;
  app.apply_ui_requests(normal);
  app.running_session()->events.push(events::ThrottleChanged{true, false});
  for (int pass = 0; pass < 5; ++pass) app.run_pass();
  EXPECT_NE(app.status().text(), loading);
  EXPECT_FALSE(app.build_ui_model().fast_loading);
  app.running_session()->events.push(events::ThrottleChanged{true, true});
  EXPECT_TRUE(frames_until(app, [&] { return app.status().text() == loading; })) << app.status().text();
}

// A blank disk made in drive A: the bar says so and stays with it (nothing has been
// written to the disk yet), and the title and the bar name the disk, not "no file".
TEST_F(TextsApp, ANewDiskIsNamedAndNotReportedAsWritten) {
  ASSERT_NO_FATAL_FAILURE(start("zx-spectrum-plus3", {"40092.ic7", "40093.ic8"}));
  if (IsSkipped()) return;
  run_frames(5);
  UiRequests requests;
  requests.new_disk = 0;
  app.apply_ui_requests(requests);
  ASSERT_TRUE(passes_until([&] {
    const UiModel model = app.build_ui_model();
    return !model.drives.empty() && model.drives[0].loaded;
  })) << app.status().text();
  EXPECT_EQ(app.status().text(), "new disk inserted in Drive A");
  // The drive may then spin (and the bar say so), but it reports nothing written.
  const std::string written = "what was written is saved in";
  const std::uint64_t until = app.running_session()->frame_buffers.front_frame().frame + 30;
  bool reported = false;
  passes_until(
      [&] {
        reported = reported || app.status().text().starts_with(written);
        return reported || app.running_session()->frame_buffers.front_frame().frame >= until;
      },
      30);
  ASSERT_FALSE(reported) << app.status().text();

  inside(app).status().clear();
  const UiModel model = app.build_ui_model();
  ASSERT_EQ(model.drives.size(), 2u);
  const std::string name = model.drives[0].medium_name;
  EXPECT_EQ(name, "New disk 1.dsk");
  EXPECT_EQ(model.content_name, name);
  EXPECT_EQ(build_status_parts(model)[0].text, "ZX Spectrum +3 - " + name);
  EXPECT_EQ(app.title_text(), "Plenumbra - ZX Spectrum +3 - " + name);
}

// The language changed after the machine started: a new disk takes the name the interface
// gives it now.
TEST_F(TextsApp, ANewDiskIsNamedInTheInterfacesLanguageOfTheMoment) {
  ASSERT_NO_FATAL_FAILURE(start("zx-spectrum-plus3", {"40092.ic7", "40093.ic8"}));
  if (IsSkipped()) return;
  run_frames(5);
  set_current_ui_language(UiLanguage::de);
  UiRequests requests;
  requests.new_disk = 0;
  app.apply_ui_requests(requests);
  ASSERT_TRUE(passes_until([&] {
    const UiModel model = app.build_ui_model();
    return !model.drives.empty() && model.drives[0].loaded;
  })) << app.status().text();
  EXPECT_EQ(app.build_ui_model().drives[0].medium_name,
            std::string(ui_text_cell(UiText::new_disk, UiLanguage::de)) + " 1.dsk");
}

// The drives carry the interface's names: "Drive A" in the menu and on the status bar, in
// the language chosen.
class DriveNames : public TextsApp, public ::testing::WithParamInterface<const char*> {};

TEST_P(DriveNames, AreInTheInterfaceLanguage) {
  const std::string machine = GetParam();
  if (machine == "cpc-6128") {
    ASSERT_NO_FATAL_FAILURE(start("cpc-6128", {"cpc6128.rom", "cpcados.rom"}));
    if (IsSkipped()) return;
  } else {
    ASSERT_NO_FATAL_FAILURE(start("zx-spectrum-plus3", {"40092.ic7", "40093.ic8"}));
    if (IsSkipped()) return;
  }
  run_frames(5);
  for (const auto& [language, a, b] :
       {std::tuple{UiLanguage::en, "Drive A", "Drive B"}, std::tuple{UiLanguage::de, "Laufwerk A", "Laufwerk B"}}) {
    set_current_ui_language(language);
    UiModel model = app.build_ui_model();
    ASSERT_EQ(model.drives.size(), 2u);
    EXPECT_EQ(model.drives[0].label, a);
    EXPECT_EQ(model.drives[1].label, b);
    const Menu media = build_menus(model)[6];
    ASSERT_GE(media.items.size(), 3u);
    EXPECT_EQ(media.items[1].label, a);
    EXPECT_EQ(media.items[2].label, b);
    model.drives[1].loaded = model.drives[1].spinning = true;
    model.drives[1].side_b = true;
    const auto parts = build_status_parts(model);
    ASSERT_GE(parts.size(), 2u);
    EXPECT_EQ(parts[1].text, format_drive_activity(model.drives[1]));
    EXPECT_TRUE(parts[1].text.starts_with(b)) << parts[1].text;
  }
}

INSTANTIATE_TEST_SUITE_P(TwoFamilies, DriveNames, ::testing::Values("zx-spectrum-plus3", "cpc-6128"));

// The BASIC window, left open from a machine with BASIC, asked to load into the Ace (a
// Forth machine): the core refuses, and the bar says so in the interface's language.
TEST_F(TextsApp, ACoreRefusalTheInterfaceHasWordsForReadsInItsLanguage) {
  ASSERT_NO_FATAL_FAILURE(start("jupiter-ace", {"rom-a.z1", "rom-b.z2"}));
  if (IsSkipped()) return;
  run_frames(5);
  const auto program = root.path() / "programa.bas";
  {
    std::ofstream out(program);
    out << "10 PRINT 1\n";
  }
  for (const auto& [language, text] : {std::pair{UiLanguage::en, "This machine has no BASIC."},
                                       std::pair{UiLanguage::de, "Dieses Gerät hat kein BASIC."}}) {
    set_current_ui_language(language);
    inside(app).status().clear();
    app.interface()->pending_basic.load = BasicLoadRequest{program.string(), TypingOptions{}};
    ASSERT_TRUE(passes_until([&] { return app.status().text() == text; }, 400)) << app.status().text();
    EXPECT_TRUE(app.last_session_error().has_value());
    run_frames(2);
    EXPECT_EQ(app.status().text(), text);
  }
}

}  // namespace
}  // namespace plena::frontend

// What the window reports on its status bar when an action cannot be carried out (a file
// dialog the desktop cannot show, a state slot with nothing in it), and what a session
// event hands to an open tool window. Driven through the real main loop: SDL key events in
// SDL's queue, session events in the running session's queue.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "cores/zx81_ace/zx81_program_lines.hpp"
#include "frontend/window_app_fixture.hpp"
#include "media/dsk.hpp"
#include "support/spectrum_tapes.hpp"
#include "support/testdata.hpp"

namespace plena::frontend {
namespace {

class ReportingApp : public WindowAppTest {
 protected:
  ReportingApp() {
    logger.sink = [this](LogLevel level, std::string_view text) {
      const std::lock_guard lock(lines_mutex);
      lines.push_back(std::string(log_prefix(level)) + std::string(text));
    };
    logger.min_level = LogLevel::debug;
  }

  void SetUp() override {
    ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD));
    set_current_ui_language(UiLanguage::en);
    ASSERT_TRUE(app.start_machine(setup(), false).has_value());
    app.open_interface();  // as the run makes it
  }

  // The hotkey's chord as a key press in SDL's queue, for the next pass to find.
  void press(config::HotkeyAction action) {
    const config::KeyChord chord = app.settings().preferences().shortcuts.chords[static_cast<std::size_t>(action)];
    ASSERT_NE(chord.scancode, 0);
    SDL_Event event{};
    event.type = SDL_EVENT_KEY_DOWN;
    event.key.windowID = SDL_GetWindowID(app.host_window().window());
    event.key.scancode = static_cast<SDL_Scancode>(chord.scancode);
    event.key.down = true;
    SDL_Keymod mod = SDL_KMOD_NONE;
    if (chord.ctrl) mod = static_cast<SDL_Keymod>(mod | SDL_KMOD_LCTRL);
    if (chord.alt) mod = static_cast<SDL_Keymod>(mod | SDL_KMOD_LALT);
    if (chord.shift) mod = static_cast<SDL_Keymod>(mod | SDL_KMOD_LSHIFT);
    event.key.mod = mod;
    ASSERT_TRUE(SDL_PushEvent(&event));
  }

  std::vector<std::string> log_lines() {
    const std::lock_guard lock(lines_mutex);
    return lines;
  }

  std::mutex lines_mutex;
  std::vector<std::string> lines;
  WindowApp app{launcher, std::nullopt, WindowOptions{"Plenumbra", {}, {}, false, "0.1.0", {}, false}, logger,
                hooks.window_hooks()};
};

// Without a file chooser on the desktop (no portal, no zenity) SDL answers every dialog
// with an error; the user must read why nothing opened.
TEST_F(ReportingApp, FileDialogThatCannotOpenSaysWhyOnTheStatusBarAndInTheLog) {
  if (std::system("command -v zenity >/dev/null 2>&1") == 0) GTEST_SKIP() << "zenity would show the dialog";
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) GTEST_SKIP() << "a desktop portal may show the dialog";
  const std::string prefix = "could not open the file dialog: ";

  press(config::HotkeyAction::open);
  ASSERT_TRUE(frames_until(
      app, [&] { return app.status().text().starts_with(prefix); }, 500))
      << app.status().text();
  const UiModel model = app.build_ui_model();
  EXPECT_EQ(model.status_message, app.status().text());
  EXPECT_TRUE(model.status_message_fresh);
  const std::string reason = app.status().text().substr(prefix.size());
  EXPECT_FALSE(reason.empty());
  const auto logged = log_lines();
  EXPECT_EQ(std::count(logged.begin(), logged.end(), "aviso: no se pudo abrir el dialogo de archivos: " + reason), 1);
  for (const std::string& line : logged) EXPECT_EQ(line.find(prefix), std::string::npos) << "said twice: " << line;

  // The save dialogs and the other purposes fail the same way.
  for (const FileDialogPurpose purpose :
       {FileDialogPurpose::SaveStateFile, FileDialogPurpose::InsertTape, FileDialogPurpose::BasicProgramFile}) {
    inside(app).status().clear();
    app.open_file_dialog(purpose, 0);
    EXPECT_TRUE(frames_until(
        app, [&] { return app.status().text().starts_with(prefix); }, 500))
        << static_cast<int>(purpose) << ": " << app.status().text();
  }
}

// F4 on a slot that holds nothing says so in the interface's language, as the greyed menu
// item does, and asks the machine for nothing; once the slot holds a state it loads.
TEST_F(ReportingApp, LoadingAnEmptySlotSaysTheSlotIsEmptyWithoutAnInternalError) {
  inside(app).slots().choose(3);
  inside(app).slots().scan(app.content().current().keep_name);
  ASSERT_FALSE(app.build_ui_model().slot_used[2]);

  press(config::HotkeyAction::load_state);
  ASSERT_TRUE(frames_until(app, [&] { return app.status().text() == "slot 3 is empty"; })) << app.status().text();
  take_frames(app, 50);
  EXPECT_EQ(app.status().text(), "slot 3 is empty");
  EXPECT_FALSE(app.last_session_error().has_value());
  for (const std::string& line : log_lines()) {
    EXPECT_EQ(line.find("(internal)"), std::string::npos) << line;
    EXPECT_FALSE(line.starts_with("error: ")) << line;
  }

  press(config::HotkeyAction::save_state);
  ASSERT_TRUE(frames_until(app, [&] { return app.status().text() == "state saved"; })) << app.status().text();
  EXPECT_TRUE(app.build_ui_model().slot_used[2]);
  press(config::HotkeyAction::load_state);
  EXPECT_TRUE(frames_until(app, [&] { return app.status().text() == "state loaded"; })) << app.status().text();
}

// What the bar reports in the interface's language goes to the log in Spanish, as every
// other log line: a state saved, loading at maximum speed.
TEST_F(ReportingApp, ReportsOnTheBarAreLoggedInSpanish) {
  inside(app).slots().choose(3);
  press(config::HotkeyAction::save_state);
  ASSERT_TRUE(frames_until(app, [&] { return app.status().text() == "state saved"; })) << app.status().text();
  app.running_session()->events.push(events::ThrottleChanged{true, true});
  ASSERT_TRUE(frames_until(app, [&] { return app.status().text() == "loading at maximum speed"; }))
      << app.status().text();
  const auto logged = log_lines();
  for (const char* spanish : {"estado guardado", "cargando a velocidad máxima"})
    EXPECT_NE(std::find(logged.begin(), logged.end(), spanish), logged.end()) << spanish;
  for (const std::string& line : logged) {
    EXPECT_EQ(line.find("state saved"), std::string::npos) << line;
    EXPECT_EQ(line.find("maximum speed"), std::string::npos) << line;
  }
}

// How often the log says a line that holds `part`.
std::ptrdiff_t said(const std::vector<std::string>& lines, std::string_view part) {
  return std::ranges::count_if(lines, [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

// A real machine and what its content does in the window.
class MachineReportsApp : public ReportingApp {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD));
    set_current_ui_language(UiLanguage::en);
    logger.min_level = LogLevel::info;  // what the console shows
  }

  // Starts the machine with a console of its own.
  void start(const char* machine, const std::filesystem::path& content, std::string typed = {}) {
    {
      const std::lock_guard lock(lines_mutex);
      lines.clear();
    }
    SessionSetup made = setup(machine, content);
    made.config.logger = logger;  // the session's own lines too, into the same console
    made.config.type_text = std::move(typed);
    ASSERT_TRUE(app.start_machine(std::move(made), false).has_value());
    app.open_interface();
  }

  // Passes until the machine has run at its own pace for two seconds after `done` held,
  // noting every message the bar showed meanwhile.
  bool settle_after(const std::function<bool()>& done, int frames) {
    int still = 0;
    return frames_until(
        app,
        [&] {
          shown.insert(app.status().text());
          still = done() && !app.pace().unthrottled() ? still + 1 : 0;
          return still >= 100;
        },
        frames);
  }

  std::set<std::string> shown;
};

// A save and a catalogue on a +3 or CPC disk: the machine runs free while its disk works,
// but loads nothing, so nothing says it loads; the disk written back is said once on the
// console (the session's line) however often the drive saves, and so is its copy saved as
// another file.
TEST_F(MachineReportsApp, ADiskSaveAndCatalogueAreToldOnceAndNotAsALoad) {
  const struct {
    const char* machine;
    std::vector<const char*> roms;
    std::uint8_t first_sector;
    const char* typed;
  } machines[] = {
      {"zx-spectrum-plus3", {"40092.ic7", "40093.ic8"}, 0x01, "\x1f\nSAVE \"x\"\nCAT\n"},
      {"cpc-6128", {"cpc6128.rom", "cpcados.rom"}, 0xC1, "save\"x\"\ncat\n"},
  };
  for (const auto& entry : machines) {
    if (!test::copy_testdata_roms(root / "bios", entry.roms))
      PLENA_SKIP_ABSENT() << "test data absent: " << entry.roms[0];
  }
  for (const auto& [machine, roms, first_sector, typed] : machines) {
    SCOPED_TRACE(machine);
    const auto disk = media::new_formatted_disk({1, 40, 9, first_sector, 2, 0x52, 0xE5, {}});
    ASSERT_TRUE(disk.has_value());
    const std::string name = std::string(machine) + ".dsk";
    start(machine, root.write(name, std::vector<unsigned char>(disk->begin(), disk->end())), typed);
    shown.clear();
    // Counted, not looked at: on a loaded host a short free run can start and end between
    // two passes.
    const std::uint64_t free_runs = app.pace().free_runs();
    ASSERT_TRUE(settle_after(
        [&] { return app.pace().free_runs() > free_runs && said(log_lines(), name + ": lo escrito quedo en ") > 0; },
        3000))
        << app.status().text() << "\n"
        << fmt::format("{}", fmt::join(log_lines(), "\n"));

    std::string copy;
    for (const std::string& text : shown) {
      if (text.starts_with("what was written is saved in ")) copy = text;
    }
    EXPECT_NE(copy, "") << "the bar never said the disk was written back";
    EXPECT_FALSE(shown.contains("loading at maximum speed"));
    std::vector<std::string> logged = log_lines();
    EXPECT_EQ(said(logged, name + ": lo escrito quedo en "), 1);
    EXPECT_EQ(said(logged, "lo grabado se guarda en"), 0);
    EXPECT_EQ(said(logged, "velocidad máxima"), 0);

    const std::vector<MediaUnitInfo> units = app.running_session()->media_snapshot();
    const auto drive = std::ranges::find(units, std::uint32_t{PLENA_MEDIA_DISK}, &MediaUnitInfo::kind);
    ASSERT_NE(drive, units.end());
    const std::string target = (root / "en.dsk").string();
    hooks.file_dialog = [target](std::unique_ptr<FileDialogRequest> request, SDL_Window*, bool) {
      const char* const files[] = {target.c_str(), nullptr};
      file_dialog_callback(request.release(), files, 0);
    };
    app.open_file_dialog(FileDialogPurpose::SaveMedium, static_cast<std::uint64_t>(drive - units.begin()));
    ASSERT_TRUE(frames_until(app, [&] { return app.status().text() == "saved as en.dsk"; })) << app.status().text();
    logged = log_lines();
    EXPECT_EQ(said(logged, "en.dsk"), 1);
    EXPECT_EQ(said(logged, name + ": guardado como "), 1);
    std::filesystem::remove(root / "en.dsk");
  }
}

// A tape loaded at full speed runs free in several stretches (the typed LOAD, each block):
// one load, said once on the bar and on the console.
TEST_F(MachineReportsApp, ATapeLoadAtFullSpeedIsSaidOnce) {
  PLENA_REQUIRE_TESTDATA(tape, "programs/stime.tap");
  if (!test::copy_testdata_roms(root / "bios", {"spectrum.rom"}))
    PLENA_SKIP_ABSENT() << "test data absent: spectrum.rom";
  std::filesystem::copy_file(tape, root / "stime.tap");
  start("zx-spectrum-48k", root / "stime.tap");
  // Until the tape stopped at its last block (the pause after the data), every stretch of the
  // load run.
  const auto played = [&] {
    const auto tape = app.build_ui_model().tape;
    return tape && tape->block_count > 0 && tape->block + 1 >= tape->block_count && !tape->playing;
  };
  ASSERT_TRUE(settle_after([&] { return said(log_lines(), "velocidad máxima") > 0 && played(); }, 5000))
      << app.status().text();
  EXPECT_EQ(said(log_lines(), "cargando a velocidad máxima"), 1);
}

// A +3 started with a disk and no tape spins its drive at once, and runs free while it does:
// no load, nothing said of loading. Ten starts, since the drive starts while the window is
// still being made.
TEST_F(MachineReportsApp, APlus3StartedWithADiskAloneSaysNothingOfLoading) {
  if (!test::copy_testdata_roms(root / "bios", {"40092.ic7", "40093.ic8"}))
    PLENA_SKIP_ABSENT() << "test data absent: +3 ROMs";
  const auto disk = media::new_formatted_disk({1, 40, 9, 0x01, 2, 0x52, 0xE5, {}});
  ASSERT_TRUE(disk.has_value());
  const auto blank = root.write("blank.dsk", std::vector<unsigned char>(disk->begin(), disk->end()));
  for (int run = 0; run < 10; ++run) {
    SCOPED_TRACE(run);
    start("zx-spectrum-plus3", blank);
    shown.clear();
    // Past the drive's free run at the start (the loader finds no program), and two seconds
    // at the machine's pace after it.
    ASSERT_TRUE(settle_after([&] { return app.running_session()->frame_buffers.front_frame().frame > 250; }, 3000))
        << app.status().text();
    EXPECT_FALSE(shown.contains("loading at maximum speed"));
    EXPECT_EQ(said(log_lines(), "velocidad máxima"), 0) << fmt::format("{}", fmt::join(log_lines(), "\n"));
  }
}

// A TZX of turbo blocks (the ROM's timings, in blocks of their own kind) and a plain tape: each
// load that runs free is said once, on every one of ten starts, however soon after the
// machine's start its free run begins.
TEST_F(MachineReportsApp, EveryLoadThatRunsFreeIsSaidOnce) {
  if (!test::copy_testdata_roms(root / "bios", {"spectrum.rom"}))
    PLENA_SKIP_ABSENT() << "test data absent: spectrum.rom";
  test::TempDir made;
  const auto tap = test::zmakebas_tape(made, "10 PRINT \"hola\"\n", "hola", "10");
  if (!tap) PLENA_SKIP_ABSENT() << "zmakebas absent";
  const std::vector<std::uint8_t> blocks = test::file_bytes(*tap);
  std::vector<std::uint8_t> tzx{'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20};
  for (std::size_t at = 0; at + 2 <= blocks.size();) {
    const std::uint32_t length = blocks[at] | (blocks[at + 1] << 8);
    const bool header = blocks[at + 2] == 0;
    tzx.push_back(0x11);  // turbo speed data
    for (const std::uint32_t pulse : {2168u, 667u, 735u, 855u, 1710u, header ? 8063u : 3223u})
      test::little_endian(tzx, pulse, 2);
    tzx.push_back(8);  // every bit of the last byte
    test::little_endian(tzx, 1000, 2);
    test::little_endian(tzx, length, 3);
    tzx.insert(tzx.end(), blocks.begin() + static_cast<std::ptrdiff_t>(at + 2),
               blocks.begin() + static_cast<std::ptrdiff_t>(at + 2 + length));
    at += 2 + length;
  }
  const auto turbo = root.write("turbo.tzx", std::vector<unsigned char>(tzx.begin(), tzx.end()));
  std::filesystem::copy_file(*tap, root / "hola.tap");
  for (const std::filesystem::path& tape : {turbo, root / "hola.tap"}) {
    for (int run = 0; run < 10; ++run) {
      SCOPED_TRACE(fmt::format("{} {}", tape.filename().string(), run));
      start("zx-spectrum-48k", tape);
      const auto played = [&] {
        const auto deck = app.build_ui_model().tape;
        return deck && deck->block_count > 0 && deck->block + 1 >= deck->block_count && !deck->playing;
      };
      ASSERT_TRUE(settle_after(played, 5000)) << app.status().text();
      EXPECT_EQ(said(log_lines(), "cargando a velocidad máxima"), 1) << fmt::format("{}", fmt::join(log_lines(), "\n"));
    }
  }
}

// A sound device that stops taking the machine's sound makes the session drop it, with an
// overrun event for every frame, far faster than the window takes its events. The answers
// to F2 and F4 that such a flood meets in the event queue still reach the status bar.
TEST_F(ReportingApp, SaveAndLoadAreReportedThroughAFloodOfSoundOverruns) {
  inside(app).slots().choose(3);
  inside(app).audio_output().close();  // nothing takes the machine's sound any more
  const struct {
    config::HotkeyAction key;
    const char* answer;
  } presses[] = {{config::HotkeyAction::save_state, "state saved"}, {config::HotkeyAction::load_state, "state loaded"}};
  WakeSignal& posted = app.running_session()->output_ready;  // rings once for every event the session posts
  for (const auto& [key, answer] : presses) {
    const std::uint64_t before = posted.ticket();
    app.run_hotkey(key);  // what the key runs, leaving the session's events in its queue
    // The session answers at its next pass; more overruns than the queue holds follow.
    for (std::uint64_t now = posted.ticket(); now - before < 2 * session_queue_limit + 8; now = posted.ticket()) {
      posted.wait_for(now, 1'000'000'000);
    }
    app.run_pass();
    EXPECT_EQ(app.status().text(), answer);
  }
  EXPECT_TRUE(app.build_ui_model().slot_used[2]);
}

// The block list of a tape arrives while the drawn tape recorder is open: the recorder
// shows it at once.
TEST_F(ReportingApp, TapeBlockListReachesTheOpenTapeRecorder) {
  take_frames(app, 5);  // the machine's empty drive is seen
  app.interface()->tape_state.open = true;
  MediaBlockInfo header;
  header.kind = MediaBlockKind::data;
  header.name = "counter";
  header.bytes = 19;
  app.running_session()->events.push(events::MediaBlocksReady{0, {header, header}, 0});
  ASSERT_TRUE(frames_until(app, [&] { return !app.interface()->tape_state.blocks.empty(); }));
  ASSERT_EQ(app.interface()->tape_state.blocks.size(), 2u);
  EXPECT_EQ(app.interface()->tape_state.blocks[0].name, "counter");
}

// A write the machine could not make stays on the bar, in the interface's language, until
// the user acts; the reports that follow it (fast loading) do not push it off. A write no
// later one can land is told again in a box at the close, and the run ends as output lost.
TEST_F(ReportingApp, AWriteThatCouldNotBeMadeStaysOnTheBarAndIsToldAgainAtTheClose) {
  std::vector<std::string> boxes;
  hooks.error_box = [&](std::string_view, std::string_view text) { boxes.emplace_back(text); };
  const std::string cause = "no se pudo escribir: /saves/+3/disk.dsk: es una carpeta";
  const std::string shown = "what the machine wrote could not be saved: " + cause;
  SessionError failed{.kind = ErrorKind::internal, .message = cause, .output_lost = true, .retried = true};
  app.running_session()->events.push(events::ErrorReported{failed});
  ASSERT_TRUE(frames_until(app, [&] { return app.status().text() == shown; })) << app.status().text();
  app.running_session()->events.push(events::ThrottleChanged{true, true});
  app.running_session()->events.push(events::MediumWrittenBack{0, "other.dsk"});
  for (int pass = 0; pass < 5; ++pass) app.run_pass();
  EXPECT_EQ(app.status().text(), shown);
  EXPECT_TRUE(app.build_ui_model().status_message_fresh);
  EXPECT_FALSE(app.report_lost_writes()) << "a write a later one may still land is not lost yet";
  EXPECT_TRUE(boxes.empty());

  const std::string lost = "disk.dsk: lo escrito no se pudo guardar y se pierde: " + cause;
  app.running_session()->events.push(
      events::ErrorReported{SessionError{.kind = ErrorKind::internal, .message = lost, .output_lost = true}});
  app.finish_session();
  const std::optional<WindowError> ended = app.report_lost_writes();
  ASSERT_TRUE(ended);
  EXPECT_TRUE(ended->output_lost);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "What was written could not be saved and is lost:\n\n" + lost);
}

// A ZX81 saving into its .p, a format nothing writes: the machine goes on, the bar says what
// could not be saved, and the close tells it once more as lost.
class UnsavableTapeApp : public ReportingApp {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD));
    set_current_ui_language(UiLanguage::en);
  }
};

TEST_F(UnsavableTapeApp, ASaveIntoATapeWithoutAWriterLeavesTheMachineRunning) {
  if (!test::copy_testdata_roms(root / "bios", {"zx81b.rom"})) PLENA_SKIP_ABSENT() << "test data absent: zx81b.rom";
  const auto program = cores::zx81_ace::test::zx81_program_file_with({});
  ASSERT_FALSE(program.empty());
  const auto file = root.write("juego.p", std::vector<unsigned char>(program.begin(), program.end()));
  std::vector<std::string> boxes;
  hooks.error_box = [&](std::string_view, std::string_view text) { boxes.emplace_back(text); };
  SessionSetup made = setup("zx81", file);
  made.config.type_text = "j\"\"\ns\"X\"\n";
  ASSERT_TRUE(app.start_machine(std::move(made), false).has_value());
  app.open_interface();

  const std::string cause = "juego.p: ese formato de cinta no se puede guardar";
  const std::string shown = "what the machine wrote could not be saved: " + cause;
  ASSERT_TRUE(frames_until(
      app, [&] { return app.status().text() == shown; }, 3000))
      << app.status().text();
  int taken = 0;
  for (int pass = 0; pass < 100000 && taken < 50 && !app.run_error(); ++pass) {
    if (app.run_pass().took_frame) ++taken;
  }
  EXPECT_EQ(taken, 50) << "the machine stopped";
  EXPECT_FALSE(app.run_error());
  EXPECT_TRUE(boxes.empty());

  app.finish_session();
  const std::optional<WindowError> ended = app.report_lost_writes();
  ASSERT_TRUE(ended);
  EXPECT_TRUE(ended->output_lost);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0],
            "What was written could not be saved and is lost:\n\njuego.p: lo escrito no se pudo guardar y se pierde: "
            "ese formato de cinta no se puede guardar");
}

// Preferences that cannot be saved (a file where their folder goes) say so on the bar
// and at the close; a later save that lands takes it back.
TEST_F(ReportingApp, SettingsThatCannotBeSavedAreShownAndToldAtTheClose) {
  std::vector<std::string> boxes;
  hooks.error_box = [&](std::string_view, std::string_view text) { boxes.emplace_back(text); };
  const std::filesystem::path folder = user_folders(root.path()).config;
  std::filesystem::remove_all(folder);
  root.write(std::filesystem::relative(folder, root.path()).string(), "no es una carpeta");
  change_preferences(app, [](config::UiPreferences& p) { p.show_fps = !p.show_fps; });
  EXPECT_TRUE(app.status().text().starts_with("the settings could not be saved: ")) << app.status().text();
  EXPECT_TRUE(app.status().kept());
  ASSERT_TRUE(app.report_lost_writes());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(
      boxes[0].starts_with("What was written could not be saved and is lost:\n\nthe settings could not be saved: "))
      << boxes[0];

  std::filesystem::remove(folder);
  change_preferences(app, [](config::UiPreferences& p) { p.show_fps = !p.show_fps; });
  EXPECT_FALSE(app.report_lost_writes());
}

}  // namespace
}  // namespace plena::frontend

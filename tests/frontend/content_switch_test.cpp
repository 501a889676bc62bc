// Opening content, machine switching, the file dialogs' answers and the clipboard, with
// the questions and the dialogs answered by the tests.
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <variant>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "frontend/spectrum_screen.hpp"
#include "frontend/window_app_fixture.hpp"
#include "support/pil_image.hpp"
#include "support/run_executable.hpp"
#include "support/testdata.hpp"
#include "ui/bars.hpp"
#include "util/crc32.hpp"
#include "util/file_io.hpp"

namespace plena::frontend {
namespace {

// The expected pairs fix three different rules: a state name must end in exactly ".state", a
// medium name takes its ending from the suggested name, and a listing gets ".bas" when it has no
// extension of its own.
TEST(SavePaths, ExtensionsAreAddedOnlyWhereMissing) {
  EXPECT_EQ(state_save_path("x"), std::filesystem::path("x.state"));
  EXPECT_EQ(state_save_path("x.state"), std::filesystem::path("x.state"));
  // State endings are compared with case: "x.STATE" does not count as having one, so ".state" is
  // added after it.
  EXPECT_EQ(state_save_path("x.STATE"), std::filesystem::path("x.STATE.state"));
  EXPECT_EQ(medium_save_path("game", "Juego.tap"), std::filesystem::path("game.tap"));
  // Unlike states, a medium's ending matches whatever its case, so "GAME.TAP" already has the
  // ".tap" of "Juego.tap" and stays as typed.
  EXPECT_EQ(medium_save_path("GAME.TAP", "Juego.tap"), std::filesystem::path("GAME.TAP"));
  // Another extension is kept and the medium's own is put after it, so the name tells what was
  // really written.
  EXPECT_EQ(medium_save_path("game.tzx", "Juego.tap"), std::filesystem::path("game.tzx.tap"));
  // The suggested name has no extension here, so there is nothing to add and the typed name
  // stands.
  EXPECT_EQ(medium_save_path("game", "Cinta nueva"), std::filesystem::path("game"));
  EXPECT_EQ(listing_save_path("prog"), std::filesystem::path("prog.bas"));
  EXPECT_EQ(listing_save_path("prog.txt"), std::filesystem::path("prog.txt"));
}

TEST(FileExtensionLower, NameAfterTheLastSeparator) {
  EXPECT_EQ(file_extension_lower("a/B.TZX"), "tzx");
  // A leading dot starts a hidden file's name, not an extension.
  EXPECT_EQ(file_extension_lower(".bashrc"), "");
  // The backslash counts as a separator on any platform; otherwise the dot in "dir.d" would give
  // "d\juego" as the extension.
  EXPECT_EQ(file_extension_lower("dir.d\\juego"), "");
  EXPECT_EQ(file_extension_lower("juego."), "");
}

TEST(PickedFileSlot, TheLaterAnswerWinsAndOutlivesItsOwner) {
  auto slot = std::make_shared<PickedFile>();
  // Plays SDL's part: the callback gets a raw pointer it must delete, and a list of C strings that
  // ends in a null pointer.
  const auto answer = [&](FileDialogPurpose purpose, const char* file) {
    auto* request = new FileDialogRequest{slot, purpose, 7, {}, {}, {}};
    const char* const files[] = {file, nullptr};
    file_dialog_callback(request, files, 0);
  };
  answer(FileDialogPurpose::OpenContent, "/tmp/primero.tap");
  answer(FileDialogPurpose::InsertDisk, "/tmp/segundo.dsk");
  // One slot holds one answer: path, purpose and index are replaced together, so the second file
  // can never be opened with the first dialog's purpose.
  EXPECT_EQ(slot->path, std::optional<std::filesystem::path>("/tmp/segundo.dsk"));
  EXPECT_EQ(slot->purpose, FileDialogPurpose::InsertDisk);
  EXPECT_EQ(slot->index, 7u);
  // Cancelled and failed dialogs leave the slot alone.
  file_dialog_callback(new FileDialogRequest{slot, FileDialogPurpose::OpenContent, 0, {}, {}, {}}, nullptr, 0);
  // SDL tells the two cases apart by the list: a null list, as above, is a failed dialog, and a
  // list whose first entry is null is a cancelled one. Neither may be read as a path.
  const char* const none[] = {nullptr};
  file_dialog_callback(new FileDialogRequest{slot, FileDialogPurpose::OpenContent, 0, {}, {}, {}}, none, 0);
  EXPECT_EQ(slot->purpose, FileDialogPurpose::InsertDisk);
  // A request answered after the application dropped its share still has its slot.
  auto* late = new FileDialogRequest{slot, FileDialogPurpose::OpenContent, 0, {}, {}, {}};
  // From here the request holds the last share of the slot, so the callback below writes into
  // memory that its own request keeps alive.
  slot.reset();
  const char* const files[] = {"/tmp/tarde.tap", nullptr};
  file_dialog_callback(late, files, 0);
}

// A dialog still open when the window application ends answers into the slot it keeps.
TEST_F(WindowAppTest, LateDialogAnswerAfterTheApplicationIsGone) {
  // Declared outside the block so that the request outlives the application, as a dialog still
  // open on the screen would.
  std::unique_ptr<FileDialogRequest> open_dialog;
  // A weak pointer, so that the test itself does not keep the slot alive and the request's share
  // can be checked alone.
  std::weak_ptr<PickedFile> slot;
  {
    ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD));
    WindowApp app{launcher, std::nullopt, frames(10), logger, hooks.window_hooks()};
    ASSERT_TRUE(app.start_machine(setup(), false).has_value());
    // The request is kept unanswered. The hook is set after the application was built, which works
    // because the hooks are looked up when a dialog opens.
    hooks.file_dialog = [&](std::unique_ptr<FileDialogRequest> request, SDL_Window*, bool) {
      open_dialog = std::move(request);
    };
    app.open_file_dialog(FileDialogPurpose::InsertTape, 0);
    ASSERT_NE(open_dialog, nullptr);
    slot = open_dialog->slot;
  }
  ASSERT_NE(open_dialog, nullptr);
  // The application's share went with it at the end of the block; the slot still lives through the
  // share in the request.
  ASSERT_FALSE(slot.expired());
  const char* const files[] = {"/tmp/tarde.tap", nullptr};
  // Ownership passes to the callback, hence release(): letting the unique_ptr delete the request
  // as well would free it twice.
  file_dialog_callback(open_dialog.release(), files, 0);
  // Expired means the callback deleted the request, and with it the last share of the slot.
  EXPECT_TRUE(slot.expired());
}

// The real message box: without a screen it cannot be shown and declines; on an X server
// the keys a person would press answer it.
TEST(ConfirmBox, ReturnAcceptsEscapeDeclinesAndNoScreenDeclines) {
  const char* driver = std::getenv("SDL_VIDEO_DRIVER");
  const bool x11 = driver && std::string_view(driver) == "x11" && std::getenv("DISPLAY");
  if (!x11) {
    // On any other screen the box would really open and block until somebody answered it, so the
    // test steps aside.
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"))
      GTEST_SKIP() << "a screen other than the test's X server";
    EXPECT_FALSE(confirm_box("Plenumbra", "¿Seguro?", "Si", "Cancelar"));
    return;
  }
  if (std::system("command -v xdotool >/dev/null 2>&1 && command -v xwininfo >/dev/null 2>&1") != 0) {
    PLENA_SKIP_ABSENT() << "xdotool or xwininfo is missing";
  }
  const struct {
    const char* key;
    bool accepted;
  } cases[] = {{"Return", true}, {"Escape", false}};
  for (const auto& c : cases) {
    // Each case has its own title, so the search by title cannot find the previous case's box.
    const std::string title = fmt::format("Pregunta {}", c.key);
    // Written by the main thread and read by the person's thread, hence atomic.
    std::atomic<bool> answered = false;
    // With no window manager nobody gives the box the keyboard: the person focuses it, as a
    // click does on a desktop, and presses the key; again until the box has gone.
    std::thread person([&] {
      // Takes the window's id from the xwininfo line that quotes the title, focuses that window
      // and presses the key. If the box is not there yet or xdotool fails, the part after "||"
      // sleeps 0.3 s, which paces the retries.
      const std::string press = fmt::format(
          "id=$(xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\\(0x[0-9a-f]*\\) \"{}\".*/\\1/p' | head -n 1) && "
          "[ -n \"$id\" ] && "
          "xdotool windowfocus --sync \"$id\" sleep 0.3 key {} >/dev/null 2>&1 || sleep 0.3",
          title, c.key);
      // Bounded, so that a box that never appears does not keep this thread for ever: 100 failed
      // attempts take at least 30 seconds of sleeping.
      for (int attempt = 0; attempt < 100 && !answered; ++attempt) std::system(press.c_str());
    });
    // This call blocks until the box is answered, which is why the keys have to come from another
    // thread.
    const bool got = confirm_box(title, "¿Cambiar de maquina?", "Cambiar y abrir", "Cancelar");
    // Must come before join(): it is what stops the retries early, and without it the join would
    // wait for the remaining attempts.
    answered = true;
    person.join();
    EXPECT_EQ(got, c.accepted) << c.key;
  }
}

// A started application whose dialogs, questions, error boxes and session commands go into lists
// instead of the screen and the session. Tests act through pick() or the dialog answers, then
// compare the lists. A test that needs the session to carry out its commands sets
// hooks.command_sink to nullptr.
class DialogApp : public StartedApp {
 protected:
  void SetUp() override {
    StartedApp::SetUp();
    // The tests compare status and question texts word for word, so the language must not depend
    // on the host.
    set_current_ui_language(UiLanguage::en);
    app.open_interface();
    record_commands();
    // Notes what was asked for and lets the request die unanswered, so the dialog gives no path.
    hooks.file_dialog = [this](std::unique_ptr<FileDialogRequest> request, SDL_Window*, bool save) {
      shown.push_back({request->purpose, request->filters, request->location, save});
    };
    hooks.confirm = [this](std::string_view, std::string_view text, std::string_view, std::string_view) {
      questions.emplace_back(text);
      return answer;
    };
    hooks.error_box = [this](std::string_view, std::string_view text) { errors.emplace_back(text); };
  }

  // The true returned reports the command as taken, though it ends in `posted` and the session
  // does not act on it. A load therefore stays pending for as long as this sink is set.
  void record_commands() {
    hooks.command_sink = [this](SessionCommand command, std::int64_t) {
      posted.push_back(std::move(command));
      return true;
    };
  }

  // The dialog the window opens for `purpose`, answered as SDL answers it, then the pass's
  // look at the answers.
  void pick(FileDialogPurpose purpose, std::uint64_t index, const std::filesystem::path& path) {
    // The recording hook is swapped for one that answers at once, so the path is already in the
    // slot when open_file_dialog returns. The old hook goes back before the answers are applied,
    // so a dialog opened by them would be recorded and not answered with the same path.
    FileDialogShower recording = std::exchange(hooks.file_dialog, answering(path));
    app.open_file_dialog(purpose, index);
    hooks.file_dialog = std::move(recording);
    app.apply_dialog_results();
  }

  // The path is captured by value because the returned hook may be called long after this function
  // has ended, as in a test that leaves it set for a whole run.
  FileDialogShower answering(const std::filesystem::path& path) {
    return [this, path](std::unique_ptr<FileDialogRequest> request, SDL_Window*, bool save) {
      shown.push_back({request->purpose, request->filters, request->location, save});
      // Holds the characters that `files` points to, so it has to live until the callback returns.
      const std::string name = path.string();
      const char* const files[] = {name.c_str(), nullptr};
      file_dialog_callback(request.release(), files, 0);
    };
  }

  // Copies of the posted commands of one type, in the order they were posted; the other
  // alternatives of the variant are skipped.
  template <typename Command>
  std::vector<Command> posted_of() const {
    std::vector<Command> found;
    for (const SessionCommand& command : posted) {
      if (const auto* c = std::get_if<Command>(&command)) found.push_back(*c);
    }
    return found;
  }

  // Copies of the request's fields, since the request itself is gone once the hook or the callback
  // has finished with it.
  struct Shown {
    FileDialogPurpose purpose;
    std::vector<FileFilter> filters;
    std::string location;
    bool save;
  };
  std::vector<SessionCommand> posted;
  std::vector<Shown> shown;
  // The body text of each question; title and button labels are not kept.
  std::vector<std::string> questions;
  std::vector<std::string> errors;
  // What the confirm hook returns; unless a test changes it, questions are declined.
  bool answer = false;
};

TEST_F(DialogApp, StateFilesSaveUnderTheirOwnExtension) {
  pick(FileDialogPurpose::SaveStateFile, 0, root.path() / "x");
  pick(FileDialogPurpose::SaveStateFile, 0, root.path() / "x.STATE");
  // Checked on the posted commands, as the recording sink keeps the session from writing any file.
  const auto saved = posted_of<commands::SaveState>();
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].path, root.path() / "x.state");
  EXPECT_EQ(saved[1].path, root.path() / "x.STATE.state");
  // A path is acted on once.
  app.apply_dialog_results();
  EXPECT_EQ(posted_of<commands::SaveState>().size(), 2u);
}

TEST_F(DialogApp, DrivesTheMachineLacksOnlyGetAMessage) {
  // Drive indices count from zero, so 1 asks for a second drive.
  pick(FileDialogPurpose::InsertDisk, 1, root.path() / "a.dsk");
  EXPECT_EQ(app.status().text(), "that disk drive does not exist");
  pick(FileDialogPurpose::InsertCartridge, 0, root.path() / "a.rom");
  EXPECT_EQ(app.status().text(), "this machine does not take cartridges");
  // With auto-load on, the tape would be opened as content, as the next test shows, and the
  // missing recorder would never be noticed.
  change_preferences(app, [](config::UiPreferences& p) { p.tape_autoload = false; });
  pick(FileDialogPurpose::InsertTape, 0, root.path() / "a.tap");
  EXPECT_EQ(app.status().text(), "this machine has no tape recorder");
  EXPECT_TRUE(posted.empty());
}

TEST_F(DialogApp, TapeWithAutoLoadOpensAsContent) {
  const auto file = root.write("juego.bin", std::string(16, '\x01'));
  change_preferences(app, [](config::UiPreferences& p) { p.tape_autoload = true; });
  pick(FileDialogPurpose::InsertTape, 0, file);
  // The running machine takes it: loaded in place, current once the session says so.
  ASSERT_EQ(posted_of<commands::LoadContent>().size(), 1u);
  // The recording sink gave the command no answer, so the content is still loading and not yet
  // current.
  ASSERT_TRUE(app.content().loading().has_value());
  EXPECT_EQ(app.content().loading()->content_path, std::optional<std::filesystem::path>(file));
  // The recent list takes it only once the session says it loaded.
  EXPECT_TRUE(app.settings().recent_files().empty());
}

TEST_F(DialogApp, TapeFiltersWithoutATapeKind) {
  app.open_file_dialog(FileDialogPurpose::InsertTape, 0);
  ASSERT_EQ(shown.size(), 1u);
  // The machine has no tape format of its own, so the tape filter is left with the archive types
  // alone.
  const std::vector<FileFilter> expected = {
      {"Tapes", "zip;7z"}, {"Compressed files", "zip;7z"}, {"All files (*.*)", "*"}};
  EXPECT_EQ(shown[0].filters, expected);
  EXPECT_FALSE(shown[0].save);
  app.open_file_dialog(FileDialogPurpose::SaveStateFile, 0);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(shown[1].save);
  EXPECT_EQ(shown[1].filters, (std::vector<FileFilter>{{"Plenumbra states (.state)", "state"}}));
  // Appending an empty name adds a trailing separator. The dialog's location has to end in one,
  // and paths with and without it compare unequal.
  EXPECT_EQ(std::filesystem::path(shown[1].location), app.slots().folder() / "");
}

TEST_F(DialogApp, UnknownOrIncompleteMachinesChangeNothing) {
  // Kept to prove by address that the failed choices leave the very same session running.
  EmulationSession* running = app.running_session();
  inside(app).dialog_answers().set_machine_choice(MachineChoice{"no-existe", ConfigScope::global, {}});
  app.apply_dialog_results();
  EXPECT_EQ(app.status().text(), "unknown machine: no-existe");
  // This machine is known, but the fixture puts no Spectrum ROM in place, so it fails later than
  // the first choice: at its start, not at the lookup.
  inside(app).dialog_answers().set_machine_choice(MachineChoice{"zx-spectrum-48k", ConfigScope::global, {}});
  app.apply_dialog_results();
  EXPECT_TRUE(app.status().text().find("cannot start") != std::string::npos) << app.status().text();
  EXPECT_EQ(app.running_session(), running);
  // Both choices were made for the global scope; a choice whose machine did not start must not be
  // written as the default.
  EXPECT_FALSE(std::filesystem::exists(root.path() / "config" / "global.json"));
}

TEST_F(DialogApp, LiveOptionsReachTheRunningMachine) {
  EmulationSession* running = app.running_session();
  // The chosen machine is the one already running and the option can change live, so a SetOption
  // command is enough and the session stays.
  inside(app).dialog_answers().set_machine_choice(MachineChoice{"test-pattern", ConfigScope::system, {{"tone", "a5"}}});
  app.apply_dialog_results();
  EXPECT_EQ(app.running_session(), running);
  const auto set = posted_of<commands::SetOption>();
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(set[0].id, "tone");
  EXPECT_EQ(set[0].value, "a5");
  EXPECT_EQ(app.content().current().option_values.at("tone"), "a5");
}

TEST_F(DialogApp, ClipboardTakesTheCutPictureAndTheListing) {
  // Until the machine has drawn its first frame the front frame has no width, and there is no
  // picture to copy.
  frames_until(app, [&] { return app.running_session()->frame_buffers.front_frame().width != 0; });
  // The expected bytes come from the application's own converter, so the comparison tests the way
  // through the clipboard, not the conversion; the image shape below is what looks at the format.
  const auto expected = app.host_window().frame_to_image(app.running_session()->frame_buffers.front_frame(), true,
                                                         app.settings().preferences());
  ASSERT_TRUE(expected.has_value());
  app.run_hotkey(config::HotkeyAction::copy_image);
  EXPECT_EQ(app.status().text(), "image copied to the clipboard");
  std::size_t size = 0;
  void* data = SDL_GetClipboardData("image/bmp", &size);
  ASSERT_NE(data, nullptr) << SDL_GetError();
  // Copied out before the buffer is freed: SDL hands the caller memory that must go back through
  // SDL_free.
  const std::vector<std::uint8_t> got(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
  SDL_free(data);
  EXPECT_EQ(got, *expected);
  const auto shape = test::pil_image_shape(root.write("portapapeles.bmp", std::string(got.begin(), got.end())));
  // Without a shape to look at, this check is left out and the test goes on.
  if (shape) {
    EXPECT_TRUE(shape->ends_with(" RGB")) << *shape;
  }

  ASSERT_TRUE(set_clipboard_text("10 PRINT 1\n").has_value());
  char* text = SDL_GetClipboardText();
  EXPECT_STREQ(text, "10 PRINT 1\n");
  SDL_free(text);
}

// The Spectrum from the test ROM: a machine with a tape drive.
class SwitchApp : public DialogApp {
 protected:
  // The ROM is put in place before the base set-up. A skip returns from this function alone, so a
  // derived SetUp has to ask IsSkipped() before going on.
  void SetUp() override {
    const auto rom = test::testdata_file("roms/spectrum.rom");
    if (!rom) PLENA_SKIP_ABSENT() << "test data absent: roms/spectrum.rom";
    std::filesystem::create_directories(root.path() / "bios");
    std::filesystem::copy_file(*rom, root.path() / "bios" / "spectrum.rom");
    DialogApp::SetUp();
    tap = make_tap();
  }

  // Writes a one-line BASIC program and has zmakebas turn it into a tape. Gives an empty path when
  // the tool is missing or fails, which callers must check. A second tape needs another name: both
  // files are named after it and would be overwritten.
  std::filesystem::path make_tap(const std::string& name = "prog", const std::string& text = "HOLA") {
    const auto source = root.write(name + ".bas", "10 PRINT \"" + text + "\"\n");
    const auto out = root.path() / (name + ".tap");
    const int status = std::system(("zmakebas -o '" + out.string() + "' '" + source.string() + "'").c_str());
    if (status != 0 || !std::filesystem::exists(out)) return {};
    return out;
  }

  std::filesystem::path tap;
};

TEST_F(SwitchApp, ZipMemberAndListEntriesGoIntoTheTapeDrive) {
  if (tap.empty()) PLENA_SKIP_ABSENT() << "zmakebas is missing";
  LaunchRequest request;
  request.machine = "zx-spectrum-48k";
  auto made = launcher.make_session_config(request);
  ASSERT_TRUE(made.has_value()) << made.error().message;
  ASSERT_TRUE(app.start_machine(std::move(*made), false).has_value());
  record_commands();
  // A member that is no tape, so that the right one has to be chosen from the archive.
  root.write("notas.txt", std::string("nada"));
  const auto zip = root.path() / "juego.zip";
  const std::string zip_command = "cd '" + root.path().string() + "' && zip -q juego.zip prog.tap notas.txt";
  if (std::system(zip_command.c_str()) != 0) PLENA_SKIP_ABSENT() << "zip is missing";
  change_preferences(app, [](config::UiPreferences& p) { p.tape_autoload = false; });
  pick(FileDialogPurpose::InsertTape, 0, zip);
  ASSERT_EQ(posted_of<commands::MediaInsert>().size(), 1u);
  // The drive gets the member's name, while the status bar and the recent files name the archive
  // the person picked.
  EXPECT_EQ(posted_of<commands::MediaInsert>()[0].content.name, "prog.tap");
  EXPECT_EQ(app.status().text(), "tape inserted: juego.zip");
  // A medium put into a drive is offered again among the recent files.
  ASSERT_FALSE(app.settings().recent_files().empty());
  EXPECT_EQ(app.settings().recent_files().front(), zip.string());

  std::filesystem::copy_file(tap, root.path() / "otro.tap");
  // The entries are relative names, found beside the list itself.
  const auto list = root.write("lista.m3u", std::string("prog.tap\notro.tap\n"));
  LaunchRequest with_list;
  with_list.machine = "zx-spectrum-48k";
  with_list.content = list;
  auto listed = launcher.make_session_config(with_list);
  ASSERT_TRUE(listed.has_value()) << listed.error().message;
  ASSERT_TRUE(app.start_machine(std::move(*listed), false).has_value());
  // The first half's insert is dropped, so that the count below is of the list entry alone.
  posted.clear();
  UiRequests entry;
  // Entries count from zero here and from one in the status bar: 1 is shown as "2 of 2".
  entry.list_entry = 1;
  app.apply_ui_requests(entry);
  ASSERT_EQ(posted_of<commands::MediaInsert>().size(), 1u);
  EXPECT_EQ(app.status().text(), "2 of 2: otro.tap");
  EXPECT_EQ(app.content().current().playlist_index, 1u);
}

// A tape that cannot be read, opened from the File menu on a running 48K: the log tells
// why once, as the session said it; the status bar shows it without a second log line.
TEST_F(SwitchApp, ABrokenTapeOpenedFromTheMenuIsToldOnce) {
  // The sink may be called from the session's thread while the test reads the lines.
  std::mutex lines_mutex;
  std::vector<std::string> lines;
  const auto sink = [&](LogLevel, std::string_view text) {
    const std::lock_guard lock(lines_mutex);
    lines.emplace_back(text);
  };
  logger.sink = sink;
  launcher.logger.sink = sink;
  // The refusal has to come from the real session, so commands must reach it.
  hooks.command_sink = nullptr;
  ASSERT_TRUE(app.start_machine(setup("zx-spectrum-48k"), false).has_value());
  // A TAP block begins with its length in two bytes, low byte first: 05 00 promises 5 bytes and a
  // single one follows. The explicit 3 keeps the string from ending at the zero byte.
  const auto broken = root.write("roto.tap", std::string("\x05\x00\x01", 3));
  ASSERT_TRUE(inside(app).switcher().open_content(broken).has_value());
  ASSERT_TRUE(frames_until(
      app, [&] { return !app.content().loading(); }, 200));
  // The condition never holds, so this simply runs 10 more frames, time for a second log line to
  // turn up if there were one.
  frames_until(
      app, [] { return false; }, 10);
  std::vector<std::string> told;
  {
    const std::lock_guard lock(lines_mutex);
    for (const std::string& line : lines) {
      // Lines with "abri" are left out of the count, so that naming the file while opening it is
      // not taken for telling the failure.
      if (line.find("roto.tap") != std::string::npos && line.find("abri") == std::string::npos) told.push_back(line);
    }
  }
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
  EXPECT_NE(app.status().text().find("roto.tap"), std::string::npos) << app.status().text();
}

// A tape of two programs given to the 48K, which loads the first: the status bar then
// tells where the deck stands, the second program's header, the same with fast loading on
// and off.
TEST_F(SwitchApp, TheTapeReadsTheSamePlaceAfterAProgramFastOrNot) {
  const auto uno = make_tap("uno", "UNO");
  const auto dos = make_tap("dos", "DOS");
  if (uno.empty() || dos.empty()) PLENA_SKIP_ABSENT() << "zmakebas is missing";
  // A TAP file is a plain row of blocks, so two joined files make one tape. Each program is a
  // header and a data block, four in all, and the second program's header is the third.
  const auto both = root.write("uno-dos.tap", test::read_text(uno) + test::read_text(dos));
  const auto rom = *read_file(root.path() / "bios" / "spectrum.rom", 1 << 20);
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "fast loading on" : "fast loading off");
    hooks.command_sink = nullptr;
    ASSERT_TRUE(app.start_machine(setup("zx-spectrum-48k", both), false).has_value());
    // Pushed straight to the session after the start, so each round sets the option explicitly
    // whatever the default is.
    ASSERT_TRUE(app.running_session()->commands.push(commands::SetOption{"fast_load", fast}, 1000));
    // The ROM reports the load done and the deck has stopped past the first program (with
    // the deck left at the data block's pause, this never came).
    const bool loaded = frames_until(
        app,
        [&] {
          // Blocks count from zero: 2 is the second program's header, shown as "3/4". Waiting for
          // a stopped deck as well keeps a passing state from being taken for the final one.
          const auto tape = app.build_ui_model().tape;
          if (!tape || tape->playing || tape->block < 2) return false;
          for (const auto& line : spectrum_screen_lines(app, rom)) {
            if (line.starts_with("0 OK")) return true;
          }
          return false;
        },
        fast ? 1000 : 2500);
    ASSERT_TRUE(loaded) << build_status_parts(app.build_ui_model()).back().text;
    // Built afresh after the wait, then searched by text, so the test does not depend on where the
    // tape part stands in the bar.
    const auto parts = build_status_parts(app.build_ui_model());
    bool shown = false;
    for (const auto& part : parts) shown = shown || part.text == "tape 3/4, stopped";
    EXPECT_TRUE(shown) << (parts.size() > 1 ? parts[1].text : std::string("no tape part"));
  }
}

// Two families from the test ROMs: the CPC refuses a Spectrum tape and the session names
// the Spectrum machine that takes it. The passes run until the session has answered.
class TwoFamiliesApp : public SwitchApp {
 protected:
  // The base set-up may have skipped; its return does not end this function, hence the check
  // before the tape and ROM folder are used.
  void SetUp() override {
    SwitchApp::SetUp();
    if (IsSkipped()) return;
    if (tap.empty()) PLENA_SKIP_ABSENT() << "zmakebas is missing";
    for (const auto& rom : std::filesystem::directory_iterator(*test::testdata_file("roms"))) {
      // spectrum.rom is already there from the base set-up, and without skip_existing copying it
      // again would throw.
      std::filesystem::copy_file(rom.path(), root.path() / "bios" / rom.path().filename(),
                                 std::filesystem::copy_options::skip_existing);
    }
    if (!std::filesystem::exists(root.path() / "bios" / "cpc464.rom"))
      PLENA_SKIP_ABSENT() << "test data absent: roms/cpc464.rom";
    cpc = find_definition(launcher.catalogue.definitions, "cpc-464");
    ASSERT_NE(cpc, nullptr);
    // Game profiles are filed by the CRC-32 of the content, so this is the key to the tape's
    // profile.
    tap_crc = crc32_of(*read_file(tap, 1 << 20));
  }

  void start(const char* machine, const std::optional<std::filesystem::path>& content = std::nullopt) {
    ASSERT_TRUE(app.start_machine(setup(machine, content), false).has_value());
  }

  // Waits until the session has accepted or refused the content, then makes one more pass so that
  // what follows from the answer is carried out too.
  void open_and_settle(const std::filesystem::path& path) {
    ASSERT_TRUE(inside(app).switcher().open_content(path).has_value());
    frames_until(app, [&] { return !app.content().loading(); });
    app.run_pass();
  }

  std::string running() { return app.content().current().definition ? app.content().current().definition->id : ""; }

  // The machine named in the tape's profile, or an empty string without one. The file name is the
  // CRC in eight hex digits, so 0x1a2b would be 00001a2b.json. Parsing does not throw: broken JSON
  // gives a value that is no object, and so the empty string.
  std::string game_layer_machine() const {
    const auto bytes = read_file(root.path() / "config" / "games" / fmt::format("{:08x}.json", tap_crc), 1 << 20);
    if (!bytes) return "";
    const auto json = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    return json.is_object() && json.contains("machine") ? json["machine"].get<std::string>() : "";
  }

  // A game profile that sends the tape to the CPC, whose start then fails.
  void tape_profile_names_the_cpc() {
    ASSERT_TRUE(launcher.config->save(ConfigTarget{ConfigScope::game, "cpc-464", tap_crc},
                                      {{"machine", "cpc-464"}, {"name", "prog"}}));
  }

  const MachineDefinition* cpc = nullptr;
  std::uint32_t tap_crc = 0;
};

TEST_F(TwoFamiliesApp, AcceptedSwitchStartsTheSuggestedMachineAndRemembersIt) {
  start("cpc-464");
  // The CPC session itself must refuse the tape, so the commands have to reach it.
  hooks.command_sink = nullptr;
  const auto suggested = launcher.suggest_machine(tap, *cpc);
  ASSERT_EQ(suggested, std::optional<std::string>("zx-spectrum-48k"));
  answer = true;
  open_and_settle(tap);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_TRUE(questions[0].starts_with("prog.tap needs the ZX Spectrum 48K machine")) << questions[0];
  EXPECT_EQ(running(), *suggested);
  EXPECT_EQ(app.content().current().content_path, std::optional<std::filesystem::path>(tap));
  // The accepted machine is written into the tape's own profile, which is what a later opening of
  // the same tape goes by.
  EXPECT_EQ(game_layer_machine(), *suggested);
  EXPECT_TRUE(errors.empty());
}

// Media > Tape > New tape on the ZX81: the item is offered, and the blank tape goes into
// the recorder under a .p81 name, ready for SAVE.
TEST_F(TwoFamiliesApp, TheZx81TakesANewTape) {
  start("zx81");
  hooks.command_sink = nullptr;
  ASSERT_TRUE(frames_until(app, [&] { return app.build_ui_model().tape.has_value(); }));
  EXPECT_TRUE(app.build_ui_model().tape->can_create);
  UiRequests request;
  request.ask(MenuCommand::new_tape);
  app.apply_ui_requests(request);
  EXPECT_TRUE(frames_until(app, [&] {
    // Waits on the session's view of the drive, not on the request: the tape counts once it is
    // loaded under its new name.
    const auto units = app.running_session()->media_snapshot();
    return !units.empty() && units[0].loaded != 0 && units[0].medium_name.ends_with(".p81");
  })) << app.status().text();
}

// The profile sends the tape to the CPC, which does not take it: the question comes while
// the 48K still runs, and declined it leaves that machine running untouched.
TEST_F(TwoFamiliesApp, DeclinedSwitchLeavesThePreviousMachineRunningWithItsContent) {
  tape_profile_names_the_cpc();
  const auto other = make_tap("otro", "ADIOS");
  ASSERT_FALSE(other.empty());
  // The machine left running may hold a tape or nothing at all; declining must preserve either.
  const struct { std::optional<std::filesystem::path> before; } cases[] = {{other}, {std::nullopt}};
  for (const auto& c : cases) {
    start("zx-spectrum-48k", c.before);
    const EmulationSession* session = app.running_session();
    const std::string status = app.status().text();
    questions.clear();
    answer = false;
    // Queues the path as a picked file would be; the next call opens it and asks the question
    // within that same call.
    inside(app).dialog_answers().open_later(tap);
    app.apply_dialog_results();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions[0].starts_with("prog.tap needs the ZX Spectrum 48K machine and the selected one is CPC 464."))
        << questions[0];
    // The same address means the 48K was not stopped and started again behind the question.
    EXPECT_EQ(app.running_session(), session);
    EXPECT_EQ(running(), "zx-spectrum-48k");
    EXPECT_EQ(app.content().current().content_path, c.before);
    EXPECT_EQ(app.status().text(), status);
    EXPECT_FALSE(app.run_error().has_value());
    // The profile still names the CPC: the suggestion is remembered when accepted, not when
    // declined.
    EXPECT_EQ(game_layer_machine(), "cpc-464");
  }
}

TEST_F(TwoFamiliesApp, OptionThatNeedsAResetRestartsTheMachineWithItsContent) {
  start("zx-spectrum-48k", tap);
  // A restarted machine counts its frames from the start again.
  frames_until(app, [&] { return app.running_session()->frame_buffers.front_frame().frame >= 25; });
  // The wait above may run out without success, and then the check below for a low frame number
  // would prove nothing.
  ASSERT_GE(app.running_session()->frame_buffers.front_frame().frame, 25u);
  // Recording starts now so that an attempt to change the option live would show up as a
  // SetOption.
  record_commands();
  inside(app).dialog_answers().set_machine_choice(
      MachineChoice{"zx-spectrum-48k", ConfigScope::system, {{"issue", "2"}}});
  app.apply_dialog_results();
  // A frame number under 25 can only come from a new session, as the old one had already reached
  // 25.
  EXPECT_LT(app.running_session()->frame_buffers.front_frame().frame, 25u);
  EXPECT_EQ(running(), "zx-spectrum-48k");
  EXPECT_EQ(app.content().current().content_path, std::optional<std::filesystem::path>(tap));
  EXPECT_EQ(app.content().current().option_values.at("issue"), "2");
  // The option went in with the restart, not as a command to the running machine.
  EXPECT_TRUE(posted_of<commands::SetOption>().empty());
}

TEST_F(TwoFamiliesApp, ScriptedRunNeverAsks) {
  hooks.command_sink = nullptr;
  // Were a question asked, it would be accepted and the machine would change, so the last check
  // would fail too.
  answer = true;
  // A run with a frame limit counts as scripted; nobody is there to answer, so the refused tape
  // leaves the CPC running.
  WindowApp scripted(launcher, std::nullopt, frames(1000), logger, hooks.window_hooks());
  ASSERT_TRUE(scripted.start_machine(setup("cpc-464"), false).has_value());
  ASSERT_TRUE(inside(scripted).switcher().open_content(tap).has_value());
  frames_until(scripted, [&] { return !scripted.content().loading(); });
  scripted.run_pass();
  EXPECT_TRUE(questions.empty());
  ASSERT_NE(scripted.content().current().definition, nullptr);
  EXPECT_EQ(scripted.content().current().definition->id, "cpc-464");
}

TEST_F(TwoFamiliesApp, EveryStartFailingEndsTheRunWithTheFailedStartsError) {
  tape_profile_names_the_cpc();
  // The whole run, as the program makes it: the Spectrum starts, then the picked tape.
  WindowApp run_app(launcher, setup("zx-spectrum-48k", std::nullopt), frames(500), logger, hooks.window_hooks());
  hooks.file_dialog = answering(tap);
  // Answered at once by the hook, so the path already waits in the slot when the run begins.
  run_app.open_file_dialog(FileDialogPurpose::OpenContent, 0);
  // The Spectrum's ROM goes after its setup was made: it can no longer start again.
  std::filesystem::remove(root.path() / "bios" / "spectrum.rom");
  const auto ended = run_app.run();
  ASSERT_FALSE(ended.has_value());
  // The error reported is the CPC's refusal of the tape, which is what the person asked for, and
  // not the absent Spectrum ROM.
  EXPECT_TRUE(ended.error().message.starts_with("contenido no reconocido para el CPC")) << ended.error().message;
  EXPECT_EQ(ended.error().error_kind, ErrorKind::content_unrecognized);
}

}  // namespace
}  // namespace plena::frontend

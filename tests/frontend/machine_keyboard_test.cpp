// A host key on a real X server, through the window's input pass, into the Spectrum's
// keyboard port, where the Spectrum's own ROM reads it.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "frontend/file_dialogs.hpp"
#include "frontend/screen_cells.hpp"
#include "frontend/spectrum_screen.hpp"
#include "frontend/window_app_fixture.hpp"
#include "media/dsk.hpp"
#include "media/zx81_tape.hpp"
#include "sdk/key_rows.hpp"
#include "support/core_host.hpp"
#include "support/shipped_definition.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"
#include "util/crc32.hpp"
#include "util/file_io.hpp"

namespace plena::frontend {
namespace {

// The first line a shell command prints, through a file: a pipe opened while a message box
// forks its process would stay open in that process.
std::string command_output(const std::string& command) {
  const test::TempDir folder;
  const auto file = folder.path() / "output.txt";
  std::system(fmt::format("{} > '{}' 2>/dev/null", command, file.string()).c_str());
  std::string text = test::read_text(file);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// A machine started in a real X11 window from its real ROMs, with xdotool to press keys.
class MachineKeysApp : public WindowAppTest {
 protected:
  void start(const char* machine, std::initializer_list<const char*> roms) {
    const char* driver = std::getenv("SDL_VIDEO_DRIVER");
    if (!driver || std::string_view(driver) != "x11" || !std::getenv("DISPLAY")) {
      GTEST_SKIP() << "needs the X server of the xvfb run";
    }
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) PLENA_SKIP_ABSENT() << "xdotool is missing";
    std::filesystem::create_directories(root.path() / "bios");
    for (const char* name : roms) {
      const auto file = test::testdata_file(std::filesystem::path("roms") / name);
      if (!file) PLENA_SKIP_ABSENT() << "test data absent: roms/" << name;
      std::filesystem::copy_file(*file, root.path() / "bios" / name);
      if (rom.empty()) rom = *read_file(*file, 1 << 20);
    }
    ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD));
    ASSERT_TRUE(app.start_machine(setup(machine), false).has_value());
    SDL_ShowWindow(app.host_window().window());
  }

  void xdotool(const std::string& action, bool meanwhile = false) {
    const auto id = SDL_GetNumberProperty(SDL_GetWindowProperties(app.host_window().window()),
                                          SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0);
    ASSERT_NE(id, 0);
    const std::string command = fmt::format("xdotool windowfocus --sync {} {}", id, action);
    // Keys held for a time must meet a running loop: the test's passes go on meanwhile.
    ASSERT_EQ(std::system(meanwhile ? (command + " >/dev/null 2>&1 &").c_str() : command.c_str()), 0) << action;
  }

  // A host too busy to come back to the window for a while: the machine runs a dozen frames
  // and more between two of these passes, as it does behind a window that catches up.
  PassOutcome late_pass() {
    SDL_Delay(300);
    return app.run_pass();
  }
  void late_passes(int count) {
    for (int pass = 0; pass < count && !app.run_error(); ++pass) late_pass();
  }
  // Late passes until `done` holds, or until the machine has run `frames` frames of its own
  // without it.
  bool late_passes_until(const std::function<bool()>& done, std::uint64_t frames) {
    const auto machine_frame = [&] { return app.running_session()->frame_buffers.front_frame().frame; };
    // Counted from the first pass, which hands over what came meanwhile: the machine ran on
    // while the window was away.
    late_pass();
    const std::uint64_t start = machine_frame();
    while (!done()) {
      if (machine_frame() - start >= frames || app.run_error()) return false;
      late_pass();
    }
    return true;
  }

  plena_input_state keyboard_port() {
    const std::lock_guard lock(app.running_session()->input_mutex);
    return app.running_session()->input_block.ports[*app.machine_input().keyboard_port()];
  }

  bool holds_key(const plena_input_state& port, const char* name) {
    sdk::KeySet expected{};
    sdk::press_key_name(expected, *app.machine_input().keyboard_layout(), name);
    return std::equal(expected.begin(), expected.end(), std::begin(port.keys));
  }

  WindowApp app{launcher, std::nullopt, WindowOptions{"Plenumbra", {}, {}, false, "0.1.0", {}, false}, logger,
                hooks.window_hooks()};
  std::vector<std::uint8_t> rom;
};

class SpectrumKeysApp : public MachineKeysApp {
 protected:
  void SetUp() override { start("zx-spectrum-48k", {"spectrum.rom"}); }

  std::vector<std::string> screen_lines() const { return spectrum_screen_lines(app, rom); }

  bool wait_for_bottom_line(std::string_view start, int frames) {
    return frames_until(
        app,
        [&] {
          const auto lines = screen_lines();
          return lines.size() == 24 && lines[23].starts_with(start);
        },
        frames);
  }
};

TEST_F(SpectrumKeysApp, HostKeyReachesTheKeyboardPortAndTheRomTypesItsKeyword) {
  ASSERT_TRUE(wait_for_bottom_line("\u00A9 1982 Sinclair Research Ltd", 500)) << "no start-up screen";
  ASSERT_NE(app.machine_input().keyboard_layout(), nullptr);

  xdotool("keydown p");
  // The X server hands the key over when it comes to it, which a loaded host delays.
  ASSERT_TRUE(frames_until(
      app, [&] { return holds_key(keyboard_port(), "p"); }, 100));
  const plena_input_state held = keyboard_port();
  EXPECT_TRUE(holds_key(held, "p"));
  // IN A,(0xFE) with 0xDF on the high address lines, as the ROM's scan selects the row of P:
  // its lowest data line reads 0.
  std::array<std::uint8_t, 16> rows{};
  sdk::key_set_to_rows(sdk::KeySet(std::to_array(held.keys)), *app.machine_input().keyboard_layout(), rows);
  std::uint8_t pressed = 0;
  for (unsigned row = 0; row < 8; ++row) {
    if ((0xDF >> row & 1) == 0) pressed |= rows[row];
  }
  EXPECT_EQ(static_cast<std::uint8_t>(~pressed & 0x1F), 0x1E);

  // The machine runs in real time: on a loaded host the key may stay down long enough for
  // the ROM to repeat the keyword over several lines before the release is read. Wait for
  // the release itself, then for the keyword on the screen.
  xdotool("keyup p");
  EXPECT_TRUE(frames_until(
      app, [&] { return keyboard_port().keys[0] == 0; }, 100));
  const auto screen_text = [&] {
    std::string text;
    for (const std::string& line : screen_lines()) text += line + '|';
    return text;
  };
  EXPECT_TRUE(frames_until(
      app, [&] { return screen_text().find("PRINT") != std::string::npos; }, 100))
      << screen_text();
}

// Down and up before the loop looks again: the keyboard state never shows the key, yet the
// machine gets it for a frame, and the next tap after it.
TEST_F(SpectrumKeysApp, KeysTappedBetweenTwoPassesReachTheRomInTheirOrder) {
  ASSERT_TRUE(wait_for_bottom_line("\u00A9 1982 Sinclair Research Ltd", 500)) << "no start-up screen";

  xdotool("keydown p keyup p keydown q keyup q");
  EXPECT_TRUE(wait_for_bottom_line("PRINT q", 100)) << (screen_lines().size() == 24 ? screen_lines()[23] : "");
  // The q shows while the machine still holds its tap: the port empties once the tap is done.
  EXPECT_TRUE(frames_until(
      app, [&] { return keyboard_port().keys[0] == 0; }, 100));
  const std::string line = screen_lines().size() == 24 ? screen_lines()[23] : "";
  EXPECT_EQ(std::ranges::count(line, 'q'), 1) << line;
}

// The same taps with the window's passes coming late: each still lasts the frames the ROM
// needs to take it once, and the ROM never sees it long enough to repeat it.
TEST_F(SpectrumKeysApp, KeysTappedBetweenLatePassesReachTheRomOnceEach) {
  ASSERT_TRUE(wait_for_bottom_line("\u00A9 1982 Sinclair Research Ltd", 500)) << "no start-up screen";

  xdotool("keydown p keyup p keydown q keyup q");
  late_passes(12);
  EXPECT_TRUE(wait_for_bottom_line("PRINT q", 100)) << (screen_lines().size() == 24 ? screen_lines()[23] : "");
  const std::string line = screen_lines().size() == 24 ? screen_lines()[23] : "";
  EXPECT_EQ(std::ranges::count(line, 'q'), 1) << line;
  EXPECT_EQ(keyboard_port().keys[0], 0);
}

// A tap while the machine is paused waits in the keyboard port until a frame has run.
TEST_F(SpectrumKeysApp, KeyTappedWhilePausedIsHeldUntilTheMachineRuns) {
  ASSERT_TRUE(wait_for_bottom_line("\u00A9 1982 Sinclair Research Ltd", 500)) << "no start-up screen";
  app.run_hotkey(config::HotkeyAction::pause);
  frames_until(app, [&] { return app.pace().paused(); });
  ASSERT_TRUE(app.pace().paused());

  xdotool("keydown p");
  app.run_pass();
  xdotool("keyup p");
  // The paused machine takes no frames: the passes go on until the window has the release.
  for (int pass = 0; pass < 100'000 && SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_P] && !app.run_error(); ++pass)
    app.run_pass();
  ASSERT_FALSE(SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_P]) << "the release never reached the window";
  app.run_pass();
  EXPECT_TRUE(holds_key(keyboard_port(), "p"));

  app.run_hotkey(config::HotkeyAction::pause);
  EXPECT_TRUE(wait_for_bottom_line("PRINT", 200)) << (screen_lines().size() == 24 ? screen_lines()[23] : "");
  EXPECT_EQ(keyboard_port().keys[0], 0);
}

// Ctrl held with B, both tapped between two passes: the machine gets SYMBOL SHIFT with B,
// the 48K's "*", not a lone B (the keyword BORDER).
TEST_F(SpectrumKeysApp, AModifierTappedWithAKeyIsHeldWithIt) {
  ASSERT_TRUE(wait_for_bottom_line("\u00A9 1982 Sinclair Research Ltd", 1500)) << "no start-up screen";

  xdotool("key --delay 0 ctrl+b");
  EXPECT_TRUE(wait_for_bottom_line("*", 100)) << (screen_lines().size() == 24 ? screen_lines()[23] : "");
  EXPECT_TRUE(frames_until(
      app, [&] { return keyboard_port().keys[0] == 0; }, 100));
}

// Alt+F4 on a real X server with no desktop to take it: the run ends as File > Exit ends
// it, and the slot's F4 never runs.
TEST_F(SpectrumKeysApp, AltF4EndsTheRun) {
  ASSERT_TRUE(wait_for_bottom_line("\u00A9 1982 Sinclair Research Ltd", 1500)) << "no start-up screen";
  set_current_ui_language(UiLanguage::en);
  xdotool("key alt+F4");
  EXPECT_TRUE(frames_until(
      app, [&] { return !app.pace().running(); }, 200));
  for (int pass = 0; pass < 10; ++pass) app.run_pass();
  EXPECT_EQ(app.status().text().find("slot"), std::string::npos) << app.status().text();
  EXPECT_NE(app.status().text(), "state loaded");
}

// With no desktop to give the question box the keyboard, keys typed meanwhile land on the
// machine's window: they are the box's all the same, and never reach the machine.
TEST_F(SpectrumKeysApp, KeysTypedWhileABoxIsUpNeverReachTheMachine) {
  ASSERT_TRUE(wait_for_bottom_line("\u00A9 1982 Sinclair Research Ltd", 1500)) << "no start-up screen";
  const auto window =
      SDL_GetNumberProperty(SDL_GetWindowProperties(app.host_window().window()), SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0);
  std::atomic<bool> answered = false;
  std::thread person([&] {
    // The box is found by its title; keys go to the machine's window, then the box goes.
    const std::string find_box =
        "xwininfo -root -tree | sed -n 's/^ *\\(0x[0-9a-f]*\\) \"Pregunta con teclas\".*/\\1/p' | head -n 1";
    bool typed = false;
    for (int attempt = 0; attempt < 200 && !answered; ++attempt) {
      const std::string box = command_output(find_box);
      if (box.empty()) {
        std::system("sleep 0.1");
        continue;
      }
      if (!typed) {
        std::system(fmt::format("xdotool windowfocus --sync {} key p Return >/dev/null 2>&1", window).c_str());
        typed = true;
      }
      std::system((attempt < 20 ? fmt::format("xdotool windowfocus --sync {} sleep 0.3 key Escape >/dev/null 2>&1", box)
                                : fmt::format("xdotool windowkill {} >/dev/null 2>&1", box))
                      .c_str());
    }
  });
  confirm_box("Pregunta con teclas", "¿Seguro?", "Sí", "No");
  answered = true;
  person.join();
  take_frames(app, 100);
  EXPECT_TRUE(wait_for_bottom_line("\u00A9 1982 Sinclair Research Ltd", 50))
      << (screen_lines().size() == 24 ? screen_lines()[23] : "");
  EXPECT_EQ(keyboard_port().keys[0], 0);
}

class AceKeysApp : public MachineKeysApp {
 protected:
  void SetUp() override { start("jupiter-ace", {"rom-a.z1", "rom-b.z2"}); }

  // The shown picture inside the machine's screen rectangle, as one CRC.
  std::uint32_t screen_crc() const {
    const VideoFrame& frame = app.running_session()->frame_buffers.front_frame();
    if (!app.host_window().video().screen() || frame.width == 0) return 0;
    const ScreenRect& rect = *app.host_window().video().screen();
    std::vector<std::uint8_t> picture;
    for (std::uint32_t line = rect.y; line < rect.y + rect.height && line < frame.height; ++line) {
      const std::uint8_t* row = frame.pixels.data() + std::size_t{line} * frame.pitch + std::size_t{rect.x} * 4;
      picture.insert(picture.end(), row, row + std::size_t{rect.width} * 4);
    }
    return crc32_of(picture);
  }

  // Passes until the picture has stayed the same for `still` new frames, at most `frames`.
  bool settle(int still, int frames) {
    std::uint32_t last = 0;
    int same = 0;
    for (int taken = 0; taken < frames && !app.run_error();) {
      if (!app.run_pass().took_frame) continue;
      ++taken;
      const std::uint32_t crc = screen_crc();
      same = crc == last ? same + 1 : 0;
      last = crc;
      if (same >= still) return true;
    }
    return false;
  }
};

// The cells of the screen rectangle of an XRGB8888 picture as bitmaps: a light pixel is ink.
std::vector<std::array<std::uint8_t, 8>> picture_cells(const std::uint8_t* pixels, std::uint32_t pitch,
                                                       const ScreenRect& rect, std::uint32_t rows) {
  const std::uint32_t step_x = std::max<std::uint32_t>(rect.width / 256, 1);
  const std::uint32_t step_y = std::max<std::uint32_t>(rect.height / 192, 1);
  std::vector<std::array<std::uint8_t, 8>> cells;
  for (std::uint32_t row = 0; row < rows; ++row) {
    for (std::uint32_t column = 0; column < 32; ++column) {
      std::array<std::uint8_t, 8> cell{};
      for (std::uint32_t y = 0; y < 8; ++y) {
        for (std::uint32_t x = 0; x < 8; ++x) {
          const std::size_t at = std::size_t{rect.y + (row * 8 + y) * step_y} * pitch +
                                 std::size_t{rect.x + (column * 8 + x) * step_x} * 4;
          const unsigned level = pixels[at] + pixels[at + 1] + pixels[at + 2];
          if (level >= 3 * 0x80) cell[y] |= static_cast<std::uint8_t>(0x80 >> x);
        }
      }
      cells.push_back(cell);
    }
  }
  return cells;
}

// The Ace's 128 characters as its ROM sets them up, drawn by an Ace of its own (run
// headless from the same ROMs) with every code written into its first four screen rows.
std::vector<std::array<std::uint8_t, 8>> ace_character_set(const ScreenRect& rect) {
  test::RecordingHost host;
  for (const char* name : {"rom-a.z1", "rom-b.z2"}) {
    const auto file = test::testdata_file(std::filesystem::path("roms") / name);
    if (!file || !host.add_rom_file(*file)) return {};
  }
  test::CoreInstance ace(*plena_core_entry_zx81_ace(), "jupiter-ace", host, test::shipped_definition("jupiter-ace"));
  if (ace.status() != PLENA_STATUS_OK) return {};
  ace.run_frames(200);
  for (std::uint16_t code = 0; code < 128; ++code)
    ace.api().poke(ace.get(), 0x2400 + code, static_cast<std::uint8_t>(code));
  ace.run_frames(1);
  plena_video_frame frame{};
  if (ace.api().video(ace.get(), &frame) != PLENA_STATUS_OK || frame.pixel_format != PLENA_PIXEL_XRGB8888 ||
      rect.x + rect.width > frame.width || rect.y + rect.height > frame.height) {
    return {};
  }
  return picture_cells(reinterpret_cast<const std::uint8_t*>(frame.pixels), frame.pitch, rect, 4);
}

// The text of the shown picture against the character set; an inverse cell reads as its
// plain character, one that matches nothing as '?'.
std::vector<std::string> ace_lines(const WindowApp& app, const std::vector<std::array<std::uint8_t, 8>>& glyphs) {
  const VideoFrame& frame = app.running_session()->frame_buffers.front_frame();
  if (!app.host_window().video().screen() || frame.pixel_format != 1 || frame.width == 0 || glyphs.size() < 128)
    return {};
  const auto cells = picture_cells(frame.pixels.data(), frame.pitch, *app.host_window().video().screen(), 24);
  std::vector<std::string> lines;
  for (std::size_t row = 0; row < 24; ++row) {
    std::string line;
    for (std::size_t column = 0; column < 32; ++column) {
      const auto& cell = cells[row * 32 + column];
      char shown = '?';
      // Printable characters first: a blank cell is a space, not the blank graphic.
      for (unsigned n = 0; n < 128 && shown == '?'; ++n) {
        const unsigned code = (n + 0x20) % 128;
        bool inverse = true;
        for (unsigned y = 0; y < 8; ++y) inverse = inverse && cell[y] == static_cast<std::uint8_t>(~glyphs[code][y]);
        if (cell == glyphs[code] || inverse) shown = code < 0x7F && code >= 0x20 ? static_cast<char>(code) : '.';
      }
      line += shown;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The lines of the shown picture that hold text, joined with '|'.
std::string ace_text(const WindowApp& app, const std::vector<std::array<std::uint8_t, 8>>& glyphs) {
  std::string text;
  for (const std::string& line : ace_lines(app, glyphs)) {
    if (!line.empty()) text += (text.empty() ? "" : "|") + line;
  }
  return text;
}

// Keys typed faster than the machine's frames, a modifier among them: every one reaches
// the Ace's ROM, in order, and the line it ends is run.
TEST_F(AceKeysApp, QuickKeysWithAModifierAllReachTheRom) {
  ASSERT_TRUE(settle(100, 3000)) << "the start-up screen never settled";
  ASSERT_TRUE(app.host_window().video().screen());
  const auto glyphs = ace_character_set(*app.host_window().video().screen());
  ASSERT_EQ(glyphs.size(), 128u);
  const auto all_text = [&] { return ace_text(app, glyphs); };
  ASSERT_EQ(all_text().find('6'), std::string::npos) << all_text();

  // SYMBOL SHIFT+B is "*" and SYMBOL SHIFT+M "."; Enter runs the line: 6 times 7, printed.
  // The keys come 4 ms apart, all within two frames: SDL's X11 back end takes a release
  // followed within 2 ms by a press of the same key for auto-repeat (it scans every event
  // already queued), so with no delay the second space would only arrive when the X server
  // happened to be slow.
  xdotool("key --delay 4 6 space 7 space ctrl+b space ctrl+m Return");
  ASSERT_TRUE(settle(30, 3000));
  EXPECT_NE(all_text().find("6 7 * . 42"), std::string::npos) << all_text();
}

// The same quick keys while the window's passes come late: each reaches the ROM once, in
// its order, held no longer for the frames the machine runs between two passes.
TEST_F(AceKeysApp, QuickKeysBetweenLatePassesAllReachTheRomOnce) {
  ASSERT_TRUE(settle(100, 3000)) << "the start-up screen never settled";
  ASSERT_TRUE(app.host_window().video().screen());
  const auto glyphs = ace_character_set(*app.host_window().video().screen());
  ASSERT_EQ(glyphs.size(), 128u);

  xdotool("key --delay 4 6 space 7 space ctrl+b space ctrl+m Return");
  late_passes(12);
  ASSERT_TRUE(settle(30, 3000));
  EXPECT_NE(ace_text(app, glyphs).find("6 7 * . 42"), std::string::npos) << ace_text(app, glyphs);
}

TEST_F(AceKeysApp, KeyTappedBetweenTwoPassesReachesTheKeyboardPortAndTheScreen) {
  ASSERT_TRUE(settle(100, 3000)) << "the start-up screen never settled";
  ASSERT_NE(app.machine_input().keyboard_layout(), nullptr);
  const std::uint32_t before = screen_crc();

  xdotool("keydown x keyup x");
  ASSERT_TRUE(settle(20, 1000));
  EXPECT_NE(screen_crc(), before) << "the typed letter never showed";
  EXPECT_EQ(keyboard_port().keys[0], 0);
}

class Zx81KeysApp : public MachineKeysApp {
 protected:
  void SetUp() override { start("zx81", {"zx81b.rom"}); }

  // The ZX81's characters sit in its ROM from 0x1E00, ink dark on a light paper.
  std::string screen() const {
    return joined_lines(screen_cell_lines(app, {rom_glyphs(rom, 0x1E00, 64), media::ZX81_CHARSET, false}, 32, 24));
  }
};

// A person typing at ten keys a second: the ZX81 takes a key only once its debounce has
// seen no key for four frames, so each tap is held and let go for as long as that takes,
// and none is lost.
TEST_F(Zx81KeysApp, DigitsTypedATenthOfASecondApartAllArrive) {
  ASSERT_TRUE(frames_until(
      app, [&] { return screen() == "K"; }, 500))
      << screen();

  xdotool("key --delay 100 1 2 3 4 5 6 7 8 9");
  EXPECT_TRUE(frames_until(
      app, [&] { return screen() == "123456789K"; }, 500))
      << screen();
}

// Digits typed at ten a second while the window's passes come late: each is held and let
// go for as long as the debounce needs, counted in the machine's own frames, so all have
// arrived within the frames that takes (eight a digit), not after some passes a digit.
TEST_F(Zx81KeysApp, DigitsTypedBetweenLatePassesAllArriveWithinTheirFrames) {
  ASSERT_TRUE(frames_until(
      app, [&] { return screen() == "K"; }, 500))
      << screen();

  xdotool("key --delay 100 1 2 3 4 5 6 7 8 9");
  EXPECT_TRUE(late_passes_until([&] { return screen() == "123456789K"; }, 200)) << screen();
}

class CpcKeysApp : public MachineKeysApp {
 protected:
  void SetUp() override { start("cpc-6128", {"cpc6128.rom", "cpcados.rom"}); }

  // A blank disk put into drive A as a person picks it in the file dialog.
  void insert_blank_disk() {
    // One side, 40 tracks of nine sectors from 0xC1: the CPC's data format.
    const auto disk = media::new_formatted_disk({1, 40, 9, 0xC1, 2, 0x52, 0xE5, {}});
    ASSERT_TRUE(disk.has_value());
    const std::string path = root.write("blank.dsk", std::vector<unsigned char>(disk->begin(), disk->end())).string();
    hooks.file_dialog = [path](std::unique_ptr<FileDialogRequest> request, SDL_Window*, bool) {
      const char* const files[] = {path.c_str(), nullptr};
      file_dialog_callback(request.release(), files, 0);
    };
    app.open_file_dialog(FileDialogPurpose::InsertDisk, 0);
    app.apply_dialog_results();
  }

  // The CPC's font is in its firmware ROM from 0x3800; BASIC writes in mode 1, light ink on
  // dark paper, 40 columns of 25 rows.
  std::string screen() const {
    static const std::string printable = [] {
      std::string text;
      for (char c = 0x20; c < 0x7F; ++c) text += c;
      return text;
    }();
    return joined_lines(screen_cell_lines(app, {rom_glyphs(rom, 0x3800 + 0x20 * 8, 0x5F), printable, true}, 40, 25));
  }

  // Types a 40 KiB save, which keeps the disk turning and the machine running free for a
  // while, then holds the keys a to h one after another meanwhile, in the keyboard mode
  // given; what came is the last line once the disk has stopped and the screen holds still.
  std::string keys_held_while_the_disk_spins(bool by_character) {
    [&] {
      ASSERT_TRUE(frames_until(
          app, [&] { return screen().ends_with("Ready"); }, 1000))
          << screen();
      insert_blank_disk();
      inside(app).machine_input().set_keyboard_by_character(true);
      xdotool("type --delay 40 'save\"big\",b,0,&a000'");
      xdotool("key Return");
      ASSERT_TRUE(frames_until(
          app, [&] { return app.pace().unthrottled(); }, 500))
          << "the disk never ran fast";
    }();
    if (HasFatalFailure()) return {};
    inside(app).machine_input().set_keyboard_by_character(by_character);
    // Each key held a fifth of a second and then left up as long, timed by xdotool on its
    // own while the loop runs: well before the keys repeat, and more than the stretches in
    // which the disk's writes keep the firmware from the keyboard. The host's own times of
    // the presses and releases, not the loop's, say how long each was down.
    const auto done = root.path() / "keys-done";
    const auto id = SDL_GetNumberProperty(SDL_GetWindowProperties(app.host_window().window()),
                                          SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0);
    std::string keys;
    for (const char key : std::string_view("abcdefgh"))
      keys += fmt::format(" keydown {0} sleep 0.2 keyup {0} sleep 0.2", key);
    EXPECT_EQ(std::system(fmt::format("(xdotool windowfocus --sync {}{}; touch '{}') >/dev/null 2>&1 &", id, keys,
                                      done.string())
                              .c_str()),
              0);
    while (!std::filesystem::exists(done) && !app.run_error()) app.run_pass();
    std::string last;
    int still = 0;
    frames_until(
        app,
        [&] {
          const std::string now = screen();
          still = now == last && !app.pace().unthrottled() ? still + 1 : 0;
          last = now;
          return (still >= 25 && now.ends_with("h")) || still >= 150;
        },
        1500);
    const auto ready = last.rfind("Ready|");
    EXPECT_NE(ready, std::string::npos) << last;
    return ready == std::string::npos ? std::string() : last.substr(ready + 6);
  }
};

// Most of the keys a to h, in their order, none twice.
void expect_in_order_without_repeats(const std::string& typed) {
  EXPECT_GE(typed.size(), 6u) << typed;
  EXPECT_TRUE(std::ranges::is_sorted(typed) && std::ranges::adjacent_find(typed) == typed.end() &&
              std::ranges::all_of(typed, [](char c) { return c >= 'a' && c <= 'h'; }))
      << typed;
}

// Keys held while the disk spins and the machine runs many times faster than real time, on
// the keyboard by position: each reaches the machine for the time it was held, so none
// repeats, and they come in their order. (One whose whole press falls where the firmware
// is writing a sector and reads no key can still be lost; a real machine loses such a
// press too.)
TEST_F(CpcKeysApp, KeysHeldWhileTheDiskSpinsComeOutInOrderWithoutRepeats) {
  expect_in_order_without_repeats(keys_held_while_the_disk_spins(false));
}

// By character the keys go through the machine's typing, which waits for the firmware to
// read each one: none is lost to the disk's work.
TEST_F(CpcKeysApp, KeysTypedByCharacterWhileTheDiskSpinsAllArrive) {
  EXPECT_EQ(keys_held_while_the_disk_spins(true), "abcdefgh")
      << app.machine_input().typing_queued() << " not typed, typing "
      << static_cast<int>(app.running_session()->typing_snapshot().outcome);
}

}  // namespace
}  // namespace plena::frontend

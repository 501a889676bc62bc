// Switching machines as a person meets it, from the real ROMs: a BASIC counter running on
// the 48K when the Hardware window picks another machine, and a CPC disk handed to the 48K.
// The question box is answered by the test; everything else is the real window and loop.
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "frontend/clicking_app.hpp"
#include "frontend/screen_image.hpp"
#include "frontend/spectrum_screen.hpp"
#include "media/dsk.hpp"
#include "media/dsk_fixture.hpp"
#include "support/capture_logger.hpp"
#include "support/capture_text.hpp"
#include "support/run_executable.hpp"
#include "support/testdata.hpp"
#include "util/file_io.hpp"

namespace plena::frontend {
namespace {

// Counts on the top line for ever.
constexpr const char* counting_program =
    "10 LET n=0\n"
    "20 PRINT AT 0,0;n\n"
    "30 LET n=n+1\n"
    "40 GO TO 20\n";

class MachineSwitchApp : public ClickingApp {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(root.path() / "bios");
    for (const char* name : {"spectrum.rom", "cpc6128.rom", "cpcados.rom"}) {
      const auto file = test::testdata_file(std::filesystem::path("roms") / name);
      if (!file) PLENA_SKIP_ABSENT() << "test data absent: roms/" << name;
      std::filesystem::copy_file(*file, root.path() / "bios" / name);
    }
    rom = *read_file(root.path() / "bios" / "spectrum.rom", 1 << 20);
    set_current_ui_language(UiLanguage::en);
    ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD));
    hooks.confirm = [this](std::string_view, std::string_view text, std::string_view, std::string_view) {
      questions.emplace_back(text);
      return answer;
    };
    hooks.error_box = [this](std::string_view, std::string_view text) { errors.emplace_back(text); };
  }

  // The counter saved by zmakebas to start at its line 10 once loaded.
  std::optional<std::filesystem::path> counter_tape() {
    const auto source = root.write("count.bas", std::string(counting_program));
    const auto tap = root.path() / "count.tap";
    if (test::run_executable("/usr/bin/zmakebas", {"-a", "10", "-o", tap.string(), source.string()}).code != 0) {
      return std::nullopt;
    }
    return tap;
  }

  // The number the counter shows on the top line; -1 while it shows none.
  long shown_count() const {
    const auto lines = spectrum_screen_lines(app, rom);
    if (lines.empty() || lines[0].empty()) return -1;
    long value = -1;
    const auto [end, error] = std::from_chars(lines[0].data(), lines[0].data() + lines[0].size(), value);
    return error == std::errc() && end == lines[0].data() + lines[0].size() ? value : -1;
  }

  std::string running() { return app.content().current().definition ? app.content().current().definition->id : ""; }

  static std::string first_paragraph(const std::string& text) { return text.substr(0, text.find('\n')); }

  std::vector<std::uint8_t> rom;
  std::vector<std::string> questions;
  std::vector<std::string> errors;
  bool answer = false;
};

// Machine > Hardware... > CPC 6128 > Apply and restart while the counter runs: the CPC
// cannot open the 48K's tape, so the question offers the CPC without it, and Cancel leaves
// that machine, its tape and its program exactly as they were.
TEST_F(MachineSwitchApp, HardwareSwitchDeclinedLeavesTheRunningProgramAsItWas) {
  const auto tape = counter_tape();
  if (!tape) PLENA_SKIP_ABSENT() << "zmakebas is missing";
  ASSERT_TRUE(app.start_machine(setup("zx-spectrum-48k", *tape), false).has_value());
  start_interface();
  EmulationSession* const session = app.running_session();
  ASSERT_TRUE(wait_until([&] { return shown_count() > 10; }, 1500)) << "the counter never ran";

  click("Machine");
  click("Hardware...");
  click("#cpc-6128");
  const std::string status = app.status().text();
  const long before = shown_count();
  click("###accept");  // Apply and restart

  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(first_paragraph(questions[0]), "CPC 6128 cannot open count.tap.");
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(app.running_session(), session);
  EXPECT_EQ(running(), "zx-spectrum-48k");
  EXPECT_EQ(app.content().current().content_path, std::optional<std::filesystem::path>(*tape));
  EXPECT_TRUE(wait_until([&] { return shown_count() > before + 10; }, 200))
      << "the counter stopped at " << shown_count();
  EXPECT_EQ(app.status().text(), status);
}

// The same pick answered "Start without the file": the CPC 6128 runs, with no file.
TEST_F(MachineSwitchApp, HardwareSwitchStartsThePickedMachineWithoutTheFileItCannotOpen) {
  const auto tape = counter_tape();
  if (!tape) PLENA_SKIP_ABSENT() << "zmakebas is missing";
  ASSERT_TRUE(app.start_machine(setup("zx-spectrum-48k", *tape), false).has_value());
  start_interface();
  ASSERT_TRUE(wait_until([&] { return shown_count() > 10; }, 1500)) << "the counter never ran";

  answer = true;
  click("Machine");
  click("Hardware...");
  click("#cpc-6128");
  click("###accept");

  ASSERT_EQ(questions.size(), 1u);
  EXPECT_NE(questions[0].find("\"Start without the file\" changes to CPC 6128"), std::string::npos) << questions[0];
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(running(), "cpc-6128");
  EXPECT_FALSE(app.content().current().content_path);
}

// Once the tape is ejected it is no longer the machine's: the next machine starts without
// it and nothing is asked.
TEST_F(MachineSwitchApp, AnEjectedTapeIsNotCarriedToTheNextMachine) {
  const auto tape = counter_tape();
  if (!tape) PLENA_SKIP_ABSENT() << "zmakebas is missing";
  ASSERT_TRUE(app.start_machine(setup("zx-spectrum-48k", *tape), false).has_value());
  start_interface();
  ASSERT_TRUE(wait_until([&] { return shown_count() > 10; }, 1500)) << "the counter never ran";

  click("Media");
  click("Tape");
  click("Eject tape");
  click("Machine");
  click("Hardware...");
  click("#cpc-6128");
  click("###accept");

  EXPECT_TRUE(questions.empty()) << questions.front();
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(running(), "cpc-6128");
  EXPECT_FALSE(app.content().current().content_path);
}

// A game opened for the first time has no profile yet: its cheats and its settings still
// belong to it, and the first one kept makes the profile.
TEST_F(MachineSwitchApp, WithAGameOpenCheatsGoToItsProfile) {
  const auto tape = counter_tape();
  if (!tape) PLENA_SKIP_ABSENT() << "zmakebas is missing";
  ASSERT_TRUE(app.start_machine(setup("zx-spectrum-48k", *tape), false).has_value());
  start_interface();
  ASSERT_TRUE(app.content().current().content_crc32);
  EXPECT_TRUE(app.settings().game_profile_active());

  app.interface()->pending_cheats.cheats = std::vector<Cheat>{Cheat{"vidas", 0x5c00, false, 9, cheat_mode_frame, true}};
  inside(app).machine_settings().take_cheat_requests();
  const auto profile = read_file(
      root.path() / "config" / "games" / fmt::format("{:08x}.json", *app.content().current().content_crc32), 1 << 20);
  ASSERT_TRUE(profile.has_value()) << "no profile was written";
  const auto saved = nlohmann::json::parse(profile->begin(), profile->end(), nullptr, false);
  ASSERT_TRUE(saved.contains("cheats")) << saved;
  EXPECT_EQ(saved["cheats"].size(), 1u) << saved;
}

// The recent list holds a file once it has opened: not when its switch is declined, and
// when it loads into the running machine only once the machine has it.
TEST_F(MachineSwitchApp, RecentFilesHoldOnlyFilesThatOpened) {
  const auto tape = counter_tape();
  if (!tape) PLENA_SKIP_ABSENT() << "zmakebas is missing";
  ASSERT_TRUE(app.start_machine(setup("cpc-6128"), false).has_value());
  const auto listed = [&] {
    const auto& recent = app.settings().recent_files();
    return std::ranges::any_of(recent,
                               [&](const std::string& entry) { return entry.find("count.tap") != std::string::npos; });
  };

  // The CPC is asked to load the tape and refuses it; the question follows.
  inside(app).dialog_answers().open_later(*tape);
  app.apply_dialog_results();
  ASSERT_TRUE(frames_until(
      app, [&] { return questions.size() == 1; }, 200));
  take_frames(app, 10);
  EXPECT_EQ(running(), "cpc-6128");
  EXPECT_FALSE(listed());

  // On the 48K the tape loads into the running machine: listed once the machine says so.
  ASSERT_TRUE(app.start_machine(setup("zx-spectrum-48k"), false).has_value());
  inside(app).dialog_answers().open_later(*tape);
  app.apply_dialog_results();
  EXPECT_TRUE(frames_until(app, listed, 200));
  EXPECT_EQ(questions.size(), 1u);
}

// The Hardware window left open while another machine starts marks the new one as running.
TEST_F(MachineSwitchApp, AnOpenHardwareWindowFollowsTheMachineThatStarts) {
  ASSERT_TRUE(app.start_machine(setup("zx-spectrum-48k"), false).has_value());
  start_interface();
  click("Machine");
  click("Hardware...");
  const MachineChooserModel& chooser = app.interface()->picker_state;
  ASSERT_TRUE(chooser.open);
  ASSERT_EQ(chooser.entries[chooser.initial].definition->id, "zx-spectrum-48k");

  ASSERT_TRUE(app.start_machine(setup("cpc-6128"), false).has_value());
  for (int frame = 0; frame < 3; ++frame) pass();
  ASSERT_TRUE(chooser.open);
  EXPECT_EQ(chooser.entries[chooser.initial].definition->id, "cpc-6128");
}

// The step-back window left open while another machine starts shows none of the old
// machine's moments: their pictures went with that machine.
TEST_F(MachineSwitchApp, AnOpenStepBackWindowShowsNoPictureOfTheMachineBefore) {
  ASSERT_TRUE(app.start_machine(setup("zx-spectrum-48k"), false).has_value());
  start_interface();
  // A few emulated seconds, each of which leaves a point to go back to.
  wait_until([] { return false; }, 160);
  click("Control");
  click("Choose a moment to go back to...");
  const RewindWindowState& step_back = app.interface()->rewind_state;
  ASSERT_TRUE(wait_until([&] { return step_back.open && find("###rewind"); }));
  ASSERT_FALSE(step_back.points.empty());
  std::vector<std::string> old_points;
  for (const auto& point : step_back.points) old_points.push_back(fmt::format("##point{}", point.id));
  ASSERT_TRUE(std::any_of(old_points.begin(), old_points.end(), [&](const auto& p) { return find(p).has_value(); }));

  ASSERT_TRUE(app.start_machine(setup("cpc-6128"), false).has_value());
  for (int frame = 0; frame < 3; ++frame) {
    pass();
    for (const auto& point : old_points) EXPECT_FALSE(find(point)) << point << " still drawn after the switch";
  }
  EXPECT_TRUE(std::all_of(step_back.thumbnails.begin(), step_back.thumbnails.end(),
                          [](const SDL_Texture* texture) { return texture == nullptr; }));
}

// The Hardware window was last placed where the status bar now is (as the start-up
// chooser, drawn in a small window without bars, leaves it). Opened again, it lies clear
// of the status bar, so that an error shown there is read.
TEST_F(MachineSwitchApp, TheHardwareWindowOpensClearOfTheStatusBar) {
  ASSERT_TRUE(app.start_machine(setup("zx-spectrum-48k"), false).has_value());
  start_interface();
  click("Machine");
  click("Hardware...");
  ImGuiContext* context = app.interface()->context();
  const auto window_named = [&](std::string_view name) -> ImGuiWindow* {
    for (ImGuiWindow* window : context->Windows) {
      if (std::string_view(window->Name).ends_with(name)) return window;
    }
    return nullptr;
  };
  ASSERT_TRUE(wait_until([&] { return window_named("###hardware") && window_named("##status"); }));
  const float bar_top = window_named("##status")->Pos.y;
  ImGuiWindow* hardware = window_named("###hardware");
  hardware->Pos = ImVec2(0, bar_top - 100);
  app.interface()->picker_state.open = false;
  for (int frame = 0; frame < 3; ++frame) pass();

  click("Machine");
  click("Hardware...");
  for (int frame = 0; frame < 3; ++frame) pass();
  ASSERT_TRUE(app.interface()->picker_state.open);
  EXPECT_LE(hardware->Pos.y + hardware->Size.y, bar_top);
}

// With only the Spectrum's and the CPC's ROMs, the list (of machines that can start, at
// first) has no MSX: its groups are not listed at all, where a heading without an arrow
// would read as a machine of the group above, while the groups with machines open.
TEST_F(MachineSwitchApp, GroupsWithoutListedMachinesAreNotListed) {
  ASSERT_TRUE(app.start_machine(setup("zx-spectrum-48k"), false).has_value());
  start_interface();
  click("Machine");
  click("Hardware...");
  pass();
  std::map<std::string, bool> openable;
  for (const auto& [id, item] : items.items) {
    if (item.label == "MSX1" || item.label == "MSX2" || item.label == "MSX2+" || item.label == "Amstrad CPC")
      openable[item.label] = item.openable;
  }
  EXPECT_FALSE(openable.contains("MSX1"));
  EXPECT_FALSE(openable.contains("MSX2"));
  EXPECT_FALSE(openable.contains("MSX2+"));
  ASSERT_TRUE(openable.contains("Amstrad CPC")) << openable.size();
  EXPECT_TRUE(openable["Amstrad CPC"]);
}

// A disk given to the 48K: the line the log keeps and the question on the screen name one
// machine, the one the core named. A CPC disk goes to the CPC 6128 that reads it, a +3
// disk to the +3 (a damaged one, which no reader takes, names none).
TEST_F(MachineSwitchApp, DiskOnThe48KNamesOneMachineInTheLogAndInTheQuestion) {
  const auto cpc_disk = media::new_formatted_disk({1, 40, 9, 0xC1, 2, 0x52, 0xE5, {}});
  const auto plus3_disk = media::new_formatted_disk({});
  ASSERT_TRUE(cpc_disk.has_value() && plus3_disk.has_value());
  const struct {
    const char* file;
    std::vector<unsigned char> bytes;
    const char* machine;
    const char* shown;
    const char* other;
  } cases[] = {
      {"disco.dsk", std::vector<unsigned char>(cpc_disk->begin(), cpc_disk->end()), "cpc-6128", "CPC 6128",
       "zx-spectrum-plus3"},
      {"plus3.dsk", std::vector<unsigned char>(plus3_disk->begin(), plus3_disk->end()), "zx-spectrum-plus3",
       "ZX Spectrum +3", "cpc-6128"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto file = root.write(c.file, c.bytes);
    std::vector<std::string> lines;
    logger = test::capture_logger(lines);
    launcher.logger = logger;
    questions.clear();
    // The run as the program makes it for "zx-spectrum-48k <file>"; the question is
    // declined and the window then closed.
    WindowApp run_app(launcher, setup("zx-spectrum-48k", file),
                      WindowOptions{"Plenumbra", {}, {}, false, "0.1.0", {}, false}, logger, hooks.window_hooks());
    hooks.confirm = [this](std::string_view, std::string_view text, std::string_view, std::string_view) {
      questions.emplace_back(text);
      SDL_Event quit{};
      quit.type = SDL_EVENT_QUIT;
      SDL_PushEvent(&quit);
      return false;
    };
    ASSERT_TRUE(run_app.run().has_value());

    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(first_paragraph(questions[0]),
              fmt::format("{} needs the {} machine and the selected one is ZX Spectrum 48K.", c.file, c.shown));
    bool named = false;
    for (const std::string& line : lines) {
      EXPECT_EQ(line.find(c.other), std::string::npos) << line;
      named = named || line.find(fmt::format("{}: los discos .dsk necesitan otra maquina ({})", c.file, c.machine)) !=
                           std::string::npos;
    }
    EXPECT_TRUE(named) << ::testing::PrintToString(lines);
  }
}

// A list of two CPC disks opened as content: its entries and steps sit under drive A from
// the start (not under the tape until the first step), and the title names the disk in
// the drive, after a step too.
TEST_F(MachineSwitchApp, DiskListBelongsToItsDriveAndTheTitleFollowsItsDisk) {
  const auto disk = media::new_formatted_disk({1, 40, 9, 0xC1, 2, 0x52, 0xE5, {}});
  ASSERT_TRUE(disk.has_value());
  const std::vector<unsigned char> bytes(disk->begin(), disk->end());
  root.write("uno.dsk", bytes);
  root.write("dos.dsk", bytes);
  const auto list = root.write("discos.m3u", std::string("uno.dsk\ndos.dsk\n"));
  ASSERT_TRUE(app.start_machine(setup("cpc-6128", list), false).has_value());
  start_interface();
  ASSERT_TRUE(wait_until([&] {
    const UiModel model = app.build_ui_model();
    return model.list && model.list->drive;
  })) << "the list never belonged to a drive";
  EXPECT_EQ(app.build_ui_model().list->drive, std::optional<std::uint64_t>(0));
  EXPECT_NE(app.title_text().find("uno.dsk"), std::string::npos) << app.title_text();

  UiRequests step;
  step.list_entry = 1;
  app.apply_ui_requests(step);
  EXPECT_TRUE(wait_until([&] { return app.title_text().find("dos.dsk") != std::string::npos; })) << app.title_text();
  EXPECT_EQ(app.build_ui_model().list->drive, std::optional<std::uint64_t>(0));
}

// Write protection belongs to the disk: a disk protected in drive A and stepped away from
// comes back protected, while the other disk of the list goes in unprotected.
TEST_F(MachineSwitchApp, ProtectionStaysWithTheDiskThroughListSteps) {
  const auto disk = media::new_formatted_disk({1, 40, 9, 0xC1, 2, 0x52, 0xE5, {}});
  ASSERT_TRUE(disk.has_value());
  const std::vector<unsigned char> bytes(disk->begin(), disk->end());
  root.write("uno.dsk", bytes);
  root.write("dos.dsk", bytes);
  const auto list = root.write("discos.m3u", std::string("uno.dsk\ndos.dsk\n"));
  ASSERT_TRUE(app.start_machine(setup("cpc-6128", list), false).has_value());
  start_interface();
  const auto drive_a = [&] {
    for (const MediaUnitInfo& unit : app.running_session()->media_snapshot()) {
      if (unit.kind == PLENA_MEDIA_DISK) return unit;
    }
    return MediaUnitInfo{};
  };
  const auto step_to = [&](std::uint64_t entry, const std::string& name) {
    UiRequests step;
    step.list_entry = entry;
    app.apply_ui_requests(step);
    return wait_until([&] { return drive_a().loaded && drive_a().medium_name == name; });
  };
  ASSERT_TRUE(wait_until([&] { return drive_a().medium_name == "uno.dsk"; })) << drive_a().medium_name;

  UiRequests protect;
  protect.toggle_write_protect = 0;
  app.apply_ui_requests(protect);
  ASSERT_TRUE(wait_until([&] { return drive_a().write_protected != 0; })) << "uno.dsk never showed protected";

  ASSERT_TRUE(step_to(1, "dos.dsk"));
  EXPECT_EQ(drive_a().write_protected, 0) << "the protection went on with the drive";

  ASSERT_TRUE(step_to(0, "uno.dsk"));
  EXPECT_NE(drive_a().write_protected, 0) << "uno.dsk came back unprotected";

  // Taken off again, it stays off through the next steps.
  app.apply_ui_requests(protect);
  ASSERT_TRUE(wait_until([&] { return drive_a().write_protected == 0; }));
  ASSERT_TRUE(step_to(1, "dos.dsk"));
  ASSERT_TRUE(step_to(0, "uno.dsk"));
  EXPECT_EQ(drive_a().write_protected, 0);
}

}  // namespace
}  // namespace plena::frontend

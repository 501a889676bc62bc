// The cheat finder as a person uses it: a BASIC program on the 48K counts in one byte of
// RAM, and the drawn cheats window, clicked through the real main loop, finds that byte and
// holds it. Clicks are SDL mouse events in SDL's queue; widgets are found by their labels.
#include <algorithm>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "data/ui_text.hpp"
#include "frontend/clicking_app.hpp"
#include "support/testdata.hpp"

namespace plena::frontend {
namespace {

// The search counts addresses from the start of the 48K's RAM, which the CPU sees at 0x4000.
constexpr std::uint32_t counter_address = 40000 - 0x4000;

// Line 20 adds one to the counter each time a key ends the PAUSE. The PAUSE's "0*0"
// overwrites the calculator's second slot, where the POKE left a copy of the count.
constexpr const char* counter_program =
    "10 POKE 40000,0\n"
    "20 POKE 40000,PEEK 40000+1\n"
    "30 PAUSE 0*0\n"
    "40 GO TO 20\n";

class CheatFinderApp : public ClickingApp {
 protected:
  void SetUp() override {
    PLENA_REQUIRE_TESTDATA(rom_file, "roms/spectrum.rom");
    std::filesystem::create_directories(root.path() / "bios");
    std::filesystem::copy_file(rom_file, root.path() / "bios" / "spectrum.rom");
    set_current_ui_language(UiLanguage::en);
    ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD));
    SessionSetup start = setup("zx-spectrum-48k");
    BasicProgram program;
    program.text = counter_program;
    program.options.method = TypingMethod::inject;
    program.options.run = true;
    start.config.basic_program = std::move(program);
    start.config.type_at_frame = 150;  // after the ROM's start-up
    ASSERT_TRUE(app.start_machine(std::move(start), false).has_value());
    // Room for the whole cheats window, as a user would give it by enlarging the window.
    SDL_SetWindowSize(app.host_window().window(), 1024, 900);
    start_interface();
  }

  void filter(std::string_view mode) {
    // The mode's combo box, which ImGui logs without its label: the item just left of the
    // value field on its row.
    ASSERT_TRUE(wait_until([&] { return find("##filtervalue").has_value(); }));
    const LoggedItem value = *find("##filtervalue");
    std::optional<LoggedItem> combo;
    for (const auto& [id, item] : items.items) {
      if (item.y0 == value.y0 && item.x1 <= value.x0 && (!combo || item.x1 > combo->x1)) combo = item;
    }
    ASSERT_TRUE(combo.has_value());
    click_item(*combo);
    ASSERT_NO_FATAL_FAILURE(click(mode));
    ASSERT_NO_FATAL_FAILURE(click("###cheats374"));  // Filter
  }

  // The program's counter goes up by one: a key ends its PAUSE.
  void count() {
    const std::uint64_t start = frame_number();
    app.paste_text("x", UiText::no_text);
    ASSERT_TRUE(wait_until([&] {
      return frame_number() >= start + 25 && app.running_session()->typing_snapshot().outcome != TypingOutcome::running;
    })) << "the key was never typed";
  }

  std::uint64_t frame_number() const { return app.running_session()->frame_buffers.front_frame().frame; }

  // Passes until the window shows a report asked for after now.
  void next_report() {
    const auto asked = app.settings().last_search_report_ns();
    wait_until([&] { return app.settings().last_search_report_ns() != asked; });
    for (int n = 0; n < 30; ++n) pass();
  }
};

TEST_F(CheatFinderApp, NewSearchAndFiltersFindTheCounterAndTheCheatHoldsIt) {
  // The program is in and waits in its PAUSE.
  ASSERT_TRUE(wait_until([&] { return frame_number() > 300; }, 400));

  click("Machine");
  click("Cheats...");
  ASSERT_TRUE(app.interface()->cheats_state.window_open);
  click("###cheats365");  // New search
  ASSERT_TRUE(wait_until([&] { return app.interface()->cheats_state.search.active; }))
      << "the search report never reached the window";
  const std::uint64_t all = app.interface()->cheats_state.search.count;
  EXPECT_GT(all, 40000u);

  // Counted, then left alone, until only the counter behaves like that.
  for (int round = 0; round < 6 && app.interface()->cheats_state.search.count > 1; ++round) {
    ASSERT_NO_FATAL_FAILURE(count());
    ASSERT_NO_FATAL_FAILURE(filter("Increased"));
    next_report();
    ASSERT_NO_FATAL_FAILURE(filter("Unchanged"));
    next_report();
  }
  const CheatsModel& model = app.interface()->cheats_state;
  ASSERT_EQ(model.search.count, 1u);
  ASSERT_EQ(model.candidates.size(), 1u);
  EXPECT_EQ(model.candidates[0].address, counter_address);
  const std::uint32_t value = model.candidates[0].value;
  EXPECT_GE(value, 2u);
  const auto row = find("##candidate0");
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->label, "5C40##candidate0");

  click("##candidate0");
  ASSERT_TRUE(model.selected_candidate.has_value());
  click("###cheats386");  // Add as cheat
  ASSERT_EQ(app.settings().cheats().size(), 1u);
  EXPECT_EQ(app.settings().cheats()[0].value, value);
  EXPECT_TRUE(app.settings().cheats()[0].enabled);

  // The program counts again, but the held value comes back every frame.
  ASSERT_NO_FATAL_FAILURE(count());
  next_report();
  ASSERT_EQ(model.candidates.size(), 1u);
  EXPECT_EQ(model.candidates[0].value, value);
}

}  // namespace
}  // namespace plena::frontend

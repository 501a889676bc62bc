/*
 * Tests the cheats window by clicking and typing in rendered frames and comparing three things:
 * the requests it returns, the fields of its state, and for row highlights the pixels of the
 * picture. CheatsFrames fills the state with sample data and draws it, so each case starts from a
 * window that is already laid out. Tests may also change the state directly, and the next frame
 * shows the change.
 */
#include <gtest/gtest.h>

#include "support/imgui_driver.hpp"
#include "tool_window_samples.hpp"
#include "ui/imgui/cheats_window.hpp"
#include "window_frames.hpp"

namespace plena::frontend {
namespace {

using test::ImGuiDriver;

constexpr test::Rgb highlight{204, 232, 252};  // the Header colour of a chosen row

struct CheatsFrames : WindowFrames<CheatsModelRequests> {
  CheatsWindowState state;

  explicit CheatsFrames(ImGuiDriver& d) : WindowFrames<CheatsModelRequests>{d, {}, {}} {
    // The callback and the sample data have to be in place before the first frames run, since
    // those frames already draw the window from this state.
    draw = [this] { return draw_cheats_window(state); };
    fill_cheats(state);
    frames(3);
  }
  CheatsModelRequests merged() {
    CheatsModelRequests all;
    for (auto& r : take()) merge_cheats_requests(all, std::move(r));
    return all;
  }
  // Which candidate rows are painted as chosen, read from the picture.
  std::vector<bool> highlighted_rows() {
    const auto pixels = driver.read_pixels();
    std::vector<bool> rows;
    for (std::size_t i = 0; i < state.candidates.size(); ++i) {
      // The row is found by its label, the address as four hex digits plus its position, such as
      // 8A3C##candidate1.
      const auto row = item(fmt::format("{:04X}##candidate{}", state.candidates[i].address, i));
      // The sampled pixel has to fall on bare row background: a letter there would change the
      // colour and a chosen row would read as not chosen.
      rows.push_back(test::pixel_at(*pixels, static_cast<int>(row.x0) + 70, static_cast<int>((row.y0 + row.y1) / 2)) ==
                     highlight);
    }
    return rows;
  }
};

bool empty(const CheatsModelRequests& r) {
  return !r.new_search && !r.refine && !r.cheats && r.pokes.empty() && !r.closed;
}

TEST(CheatsWindow, ClosingReportsOnceAndOnlyClosed) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  // Both ways of closing, the button and the title bar box, must report alike, each on a fresh
  // state.
  for (const bool box : {false, true}) {
    CheatsFrames frames(driver);
    frames.take();
    if (box) {
      frames.close_box("Trucos###cheats");
    } else {
      frames.click("Cerrar###cheats392");
    }
    auto results = frames.take();
    // Counted frame by frame, because merging the results would hide a closing that was reported
    // twice.
    std::size_t closings = 0;
    for (const auto& r : results) {
      if (r.closed) {
        ++closings;
        EXPECT_TRUE(!r.new_search && !r.refine && !r.cheats && r.pokes.empty());
      } else {
        EXPECT_TRUE(empty(r));
      }
    }
    EXPECT_EQ(closings, 1u);
    EXPECT_FALSE(frames.state.window_open);
    // A further frame with the window closed must stay silent.
    frames.frame();
    EXPECT_TRUE(empty(frames.take().back()));
    driver.move_to(5, 700);
  }
}

TEST(CheatsWindow, FilterValueOutOfRangeShowsTheErrorUntilASuccess) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  CheatsFrames frames(driver);
  frames.click("##filtervalue");
  driver.type_text("300");
  frames.frame();
  // The field keeps whatever is typed, even 300; the range is checked when the filter button is
  // clicked.
  EXPECT_EQ(frames.state.filter_value, "300");
  frames.take();
  frames.click("Filtrar###cheats374");
  EXPECT_FALSE(frames.merged().refine);
  EXPECT_EQ(frames.state.message, "El valor tiene que ser un número de 0 a 255.");

  frames.state.filter_value = "25";
  frames.click("Filtrar###cheats374");
  const auto requests = frames.merged();
  ASSERT_TRUE(requests.refine);
  // Mode 0 is the filter still selected and 25 the parsed text. Accepting it also clears the old
  // error message.
  EXPECT_EQ(*requests.refine, (CheatRefine{0, 25}));
  EXPECT_TRUE(frames.state.message.empty());
}

TEST(CheatsWindow, ValueFieldOnlyForComparingFilters) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  CheatsFrames frames(driver);
  frames.state.filter_value = "12";
  for (std::uint8_t filter = 0; filter < 6; ++filter) {
    frames.state.filter = filter;
    frames.frame();
    // Filters 0 and 1 compare with the typed value; 2 to 5 do without it, so the field is disabled
    // but its text survives.
    EXPECT_EQ(frames.item("##filtervalue").disabled, filter >= 2) << int{filter};
    EXPECT_EQ(frames.state.filter_value, "12");
  }
  // A changed filter asks nothing of the session by itself.
  frames.state.filter = 3;
  frames.take();
  frames.click("Filtrar###cheats374");
  const auto requests = frames.merged();
  ASSERT_TRUE(requests.refine);
  EXPECT_EQ(requests.refine->mode, 3);
}

TEST(CheatsWindow, DroppedCandidateLosesItsHighlightAndCannotBeAdded) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  CheatsFrames frames(driver);
  EXPECT_TRUE(frames.item("Agregar como truco###cheats386").disabled);
  frames.click("8A3C##candidate1");
  driver.move_to(5, 700);
  frames.frame();
  EXPECT_FALSE(frames.item("Agregar como truco###cheats386").disabled);
  EXPECT_EQ(frames.highlighted_rows(), (std::vector<bool>{false, true, false}));

  RamSearchReport report;
  report.active = true;
  report.count = 2;
  // The new report lacks 8A3C. Row 1 still exists but now holds A010, so a choice remembered by
  // row number would light up the wrong address and leave the add button enabled.
  report.entries = {{0x5C78, 4}, {0xA010, 1}};
  frames.state.set_search_report(report);
  driver.move_to(5, 700);  // a hovered row takes the same colour
  frames.frames(2);
  EXPECT_EQ(frames.highlighted_rows(), (std::vector<bool>{false, false}));
  EXPECT_TRUE(frames.item("Agregar como truco###cheats386").disabled);
}

TEST(CheatsWindow, LongNameIsCutBetweenCharacters) {
  ImGuiDriver driver;
  ASSERT_TRUE(driver.ok()) << driver.error();
  CheatsFrames frames(driver);
  const std::string start(62, 'a');
  // The literal is split after \xB1 because b is a hex digit, and the escape would otherwise
  // swallow the letters that follow.
  frames.state.cheats[0].name = start + "\xC3\xB1" + "bbbbbb";  // 70 bytes, ñ at 62 and 63
  frames.state.select_cheat(0);
  frames.frame();
  // Editing the field hands back what it holds: the whole characters of the first 63 bytes.
  frames.click("##name");
  // End puts the caret behind the last character, so the x is appended. A cut at exactly 63 bytes
  // would keep half of the ñ; dropping it whole leaves 62 letters, and the x makes 63.
  driver.key(SDL_SCANCODE_END, SDLK_END, true);
  frames.frame();
  driver.key(SDL_SCANCODE_END, SDLK_END, false);
  frames.frame();
  driver.type_text("x");
  frames.frame();
  EXPECT_EQ(frames.state.name_text, start + "x");
}

}  // namespace
}  // namespace plena::frontend

/*
 * Checks the machine picker: which machines it lists under the BIOS filter and the search, which
 * one is highlighted, and what choice it returns. The fixture draws the picker alone over a
 * MachineChooserModel, which holds the entries, filters, selection and edited option values that
 * the window and the tests share. Tests change the model directly or through clicks and typing,
 * then draw frames so that the list follows. The last test stands apart from the fixture and
 * measures every option value's text in several languages and two window sizes.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "catalogue_entries.hpp"
#include "data/embedded_data.hpp"
#include "defs/display_name.hpp"
#include "defs/translations.hpp"
#include "defs/ui_language.hpp"
#include "imgui.h"
#include "imgui_internal.h"
#include "support/imgui_driver.hpp"
#include "support/testdata.hpp"
#include "ui/machine_chooser_model.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend {
namespace {

using test::ImGuiDriver;

// Rebuilds the label the picker gives a machine's row: a star if it is the initial machine, its
// display name, then ## and the id, which ImGui does not show but uses for identity. With cpc-464
// as the initial machine the row reads "* ", the name, "##cpc-464". It depends on model.initial,
// so call it after set_entries. An unknown id fails the test and gives an empty label.
std::string row_label(const MachineChooserModel& model, std::string_view id) {
  for (std::uint64_t i = 0; i < model.entries.size(); ++i) {
    const auto& definition = *model.entries[i].definition;
    if (definition.id == id) {
      return fmt::format("{}{}##{}", i == model.initial ? "* " : "", machine_display_name(definition), id);
    }
  }
  ADD_FAILURE() << id;
  return {};
}

// Finds a machine's place in model.entries, the same numbering that model.selected uses. An
// unknown id fails the test and returns 0, so the caller goes on with the first entry.
std::uint64_t index_of(const MachineChooserModel& model, std::string_view id) {
  for (std::uint64_t i = 0; i < model.entries.size(); ++i) {
    if (model.entries[i].definition->id == id) return i;
  }
  ADD_FAILURE() << id;
  return 0;
}

// Whether the row's text is drawn in the plain text colour (black) somewhere.
bool drawn_plain(const ImGuiDriver& driver, const LoggedItem& row) {
  // One exactly black pixel inside the row's rectangle is enough; greyed text has none.
  const auto pixels = driver.read_pixels();
  for (int y = static_cast<int>(row.y0); y < static_cast<int>(row.y1); ++y) {
    for (int x = static_cast<int>(row.x0); x < static_cast<int>(row.x1); ++x) {
      if (test::pixel_at(*pixels, x, y) == test::Rgb{0, 0, 0}) return true;
    }
  }
  return false;
}

// Gives each test a driver, the catalogue's entries and an empty model. The entries are built with
// the path of the CPC 464's ROM only, so that machine counts as complete while the CPC 6128 lacks
// its file. Without the ROM the tests are skipped.
class PickerWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto rom = test::testdata_file("roms/cpc464.rom");
    if (!rom) PLENA_SKIP_ABSENT() << "test data absent: roms/cpc464.rom";
    ASSERT_TRUE(driver.ok()) << driver.error();
    entries = catalogue_entries(*rom);
    ASSERT_FALSE(entries.empty());
  }

  // Frames of the picker alone; the choices it returned.
  std::vector<MachineChoice> frames(int count = 1) {
    // Gathers the choices in frame order; a frame without an accepted machine adds nothing.
    std::vector<MachineChoice> choices;
    for (int i = 0; i < count; ++i) {
      driver.raw_frame([&] {
        if (auto choice = driver.ui().machine_picker(model)) choices.push_back(std::move(*choice));
      });
    }
    return choices;
  }

  // Clicks the middle of the item with this label, with a frame each for hover, press and release.
  // The item must have been drawn already; a missing one fails the test and returns no choice.
  std::vector<MachineChoice> click(std::string_view label) {
    const auto item = driver.find(label);
    if (!item) {
      ADD_FAILURE() << "no item " << label;
      return {};
    }
    driver.move_to((item->x0 + item->x1) / 2, (item->y0 + item->y1) / 2);
    auto choices = frames();
    driver.mouse_button(true);
    frames();
    driver.mouse_button(false);
    for (auto& choice : frames()) choices.push_back(std::move(choice));
    return choices;
  }

  ImGuiDriver driver;
  std::vector<MachineChooserEntry> entries;
  MachineChooserModel model;
};

TEST_F(PickerWindow, GreysMissingBiosAndFiltersThem) {
  // The last argument is true here and the accept button reads Start; the tests that pass false
  // get OK or Apply and restart.
  model.set_entries(entries, "cpc-464", false, true);
  frames(3);
  const auto cpc464 = driver.find(row_label(model, "cpc-464"));
  ASSERT_TRUE(cpc464);
  EXPECT_TRUE(drawn_plain(driver, *cpc464));
  // The filter for complete machines is on from the start, so the CPC 6128 is not listed until the
  // check box is cleared.
  EXPECT_FALSE(driver.find(row_label(model, "cpc-6128")));
  EXPECT_TRUE(driver.find("Iniciar###accept"));

  click("Solo con BIOS completa###text168");
  // Another frame draws the list with the filter as the click left it.
  frames();
  const auto cpc6128 = driver.find(row_label(model, "cpc-6128"));
  ASSERT_TRUE(cpc6128);
  EXPECT_FALSE(drawn_plain(driver, *cpc6128));
  // A greyed row can still be selected, and the details then say which file is missing.
  click(row_label(model, "cpc-6128"));
  EXPECT_EQ(model.selected, index_of(model, "cpc-6128"));
  const auto lines = model.bios_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Falta cpc6128.rom (CRC32 9e827fe1, 32768 bytes)");

  // The click gives the search box the keyboard, without which the typed text would not reach it.
  click("##search");
  driver.type_text("6128");
  frames(2);
  EXPECT_EQ(model.search, "6128");
  // Collects the listed ids in the model's order, so the comparison also fails on a machine that
  // should have been filtered out.
  std::vector<std::string> shown;
  for (const auto& entry : model.entries) {
    if (driver.find(row_label(model, entry.definition->id))) shown.push_back(entry.definition->id);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"cpc-6128", "cpc-6128-plus"}));
}

// The list holds only what matches: a group heading shows only above a machine it lists,
// so no heading stands alone where it reads as a machine of the group above. The machine
// highlighted is the one the details show and Start starts, even when the search hid the
// one highlighted before.
TEST_F(PickerWindow, ListsOnlyMatchesAndStartsTheHighlightedMachine) {
  model.set_entries(entries, "zx-spectrum-48k", false, true);
  frames(3);
  // Only the CPC 464's BIOS is there: no group but its own and the preselected 48K's has a
  // machine to list.
  for (const auto& group : model.group_names()) {
    EXPECT_EQ(driver.find(group).has_value(), group == "Amstrad CPC" || group == "ZX Spectrum") << group;
  }

  // With the BIOS filter off, the search alone decides what is listed.
  model.only_complete = false;
  click("##search");
  driver.type_text("128");
  frames(2);
  ASSERT_EQ(model.search, "128");
  std::vector<std::string> groups;
  for (const auto& group : model.group_names()) {
    if (driver.find(group)) groups.push_back(group);
  }
  EXPECT_EQ(groups, (std::vector<std::string>{"Amstrad CPC", "ZX Spectrum"}));
  // The 48K is no longer listed: the first machine listed is highlighted in its place.
  EXPECT_FALSE(driver.find(row_label(model, "zx-spectrum-48k")));
  // The selection must point at a listed row after the search, and the details must describe a
  // machine that matches it.
  const auto& highlighted = *model.entries.at(model.selected).definition;
  EXPECT_TRUE(driver.find(row_label(model, highlighted.id))) << highlighted.id;
  EXPECT_NE(model.column_text().find("128"), std::string::npos) << model.column_text();

  click(row_label(model, "pentagon-128k"));
  EXPECT_EQ(model.selected, index_of(model, "pentagon-128k"));
  // Position 0 means the details begin with the machine's name.
  EXPECT_EQ(model.column_text().find("Pentagon 128K"), 0u) << model.column_text();
  const auto choices = click("Iniciar###accept");
  ASSERT_EQ(choices.size(), 1u);
  EXPECT_EQ(choices[0].machine_id, "pentagon-128k");
}

// A search that lists nothing leaves nothing to start.
TEST_F(PickerWindow, NothingListedStartsNothing) {
  model.set_entries(entries, "zx-spectrum-48k", false, true);
  model.only_complete = false;
  frames(3);
  click("##search");
  driver.type_text("zzz");
  frames(2);
  for (const auto& group : model.group_names()) EXPECT_FALSE(driver.find(group)) << group;
  // Accepting gives no choice and leaves the picker open, so the search can still be changed.
  EXPECT_TRUE(click("Iniciar###accept").empty());
  EXPECT_TRUE(model.open);
}

TEST_F(PickerWindow, AcceptLabelAndOneChoiceWithTheMachinesOptions) {
  model.set_entries(entries, "zx-spectrum-48k", false, false);
  frames(3);
  // The button reads OK while the initial machine is selected, and Apply and restart once another
  // is. The part after ### stays the same, so for ImGui it is one button whose text changes.
  EXPECT_TRUE(driver.find("OK###accept"));
  model.only_complete = false;
  frames();
  click(row_label(model, "cpc-464"));
  frames();
  EXPECT_TRUE(driver.find("Aplicar y reiniciar###accept"));

  const auto choices = click("Aplicar y reiniciar###accept");
  ASSERT_EQ(choices.size(), 1u);
  EXPECT_EQ(choices[0].machine_id, "cpc-464");
  // The choice may carry values only for options that the chosen machine defines, not those of the
  // machine selected before.
  const auto& options = model.entries[index_of(model, "cpc-464")].definition->options;
  for (const auto& [id, value] : choices[0].option_values) {
    EXPECT_TRUE(std::any_of(options.begin(), options.end(), [&](const MachineOption& o) { return o.id == id; })) << id;
  }
  EXPECT_FALSE(model.open);
  // Once closed, the picker must not return the same choice again on later frames.
  EXPECT_TRUE(frames(2).empty());
}

TEST_F(PickerWindow, ThisGameNeedsAGame) {
  model.set_entries(entries, "zx-spectrum-48k", false, false);
  frames(3);
  ASSERT_EQ(model.scope, ConfigScope::system);
  // No game is loaded, so this scope cannot be picked and the click leaves the model as it was;
  // the global scope can be picked.
  click("este juego###text172");
  EXPECT_EQ(model.scope, ConfigScope::system);
  click("todo###text174");
  EXPECT_EQ(model.scope, ConfigScope::global);
}

TEST_F(PickerWindow, ExpandAndCollapseActOnce) {
  model.set_entries(entries, "zx-spectrum-48k", false, false);
  frames(3);
  const auto row = row_label(model, "zx-spectrum-48k");
  ASSERT_TRUE(driver.find(row));
  // Collapsing is a single action: were it applied on every frame, the group opened by hand below
  // would close again on the next one.
  click("Contraer todo###collapse170");
  frames();
  EXPECT_FALSE(driver.find(row));
  // The user opens one group again and it stays open.
  click("ZX Spectrum");
  frames(2);
  EXPECT_TRUE(driver.find(row));
  click("Expandir todo###expand169");
  frames();
  // The CPC 464 has to be drawn after expanding unless the model's own filter hides it.
  EXPECT_TRUE(driver.find(row_label(model, "cpc-464")) || !model.matches(index_of(model, "cpc-464")));
}

// A definition of our own with one range option from 0 to 0.1.
MachineDefinition range_fixture() {
  // Copies a real definition so that the fields not set here keep usable values, then replaces its
  // identity and options. Clearing the BIOS list means no file can be missing.
  MachineDefinition definition = *catalogue_entries({}).front().definition;
  definition.id = "fixture";
  definition.name = "Fixture";
  definition.bios.clear();
  MachineOption level;
  level.id = "level";
  level.label = "Nivel";
  level.type = OptionType::range;
  level.default_value = 0.05;
  level.min = 0;
  level.max = 0.1;
  definition.options = {level};
  return definition;
}

TEST_F(PickerWindow, RangeOptionsStayInsideTheirBounds) {
  const auto definition = range_fixture();
  // The entry holds only the definition's address, so the definition must outlive the frames drawn
  // from it. Its stored value is a string where a range option expects a number.
  MachineChooserEntry entry{&definition, {}, {{"level", "texto"}}};
  model.set_entries({entry}, "fixture", false, false);
  frames(3);
  const auto slider = driver.find("##level");
  ASSERT_TRUE(slider);

  // Stored as text: the slider starts at its minimum, as Ctrl+click's edit text shows.
  driver.key(SDL_SCANCODE_LCTRL, SDLK_LCTRL, true, SDL_KMOD_LCTRL);
  // Ctrl+click turns an ImGui slider into a text field, whose buffer then shows the value the
  // slider really started from.
  click("##level");
  driver.key(SDL_SCANCODE_LCTRL, SDLK_LCTRL, false);
  frames();
  const auto& input = driver.ui().context()->InputTextState;
  EXPECT_STREQ(input.TextA.Data, "0.000");
  // The typed 5 replaces the old text and lies above the maximum, so Enter has to store 0.1.
  driver.type_text("5");
  frames();
  driver.key(SDL_SCANCODE_RETURN, SDLK_RETURN, true);
  frames();
  driver.key(SDL_SCANCODE_RETURN, SDLK_RETURN, false);
  frames();
  // The comparison is exact: a float 0.1 widened to double would be about 0.1000000015 and fail,
  // so the stored value must be the bound as the definition gives it.
  EXPECT_EQ(model.edited_values.at(0).at("level"), nlohmann::json(0.1));

  // Starts again from 0 and drags 40 pixels past the slider's right end; the value must stop at
  // the maximum there too.
  model.edited_values.at(0)["level"] = 0.0;
  frames();
  driver.move_to(slider->x0 + 5, (slider->y0 + slider->y1) / 2);
  frames();
  driver.mouse_button(true);
  frames();
  driver.move_to(slider->x1 + 40, (slider->y0 + slider->y1) / 2);
  frames(2);
  driver.mouse_button(false);
  frames();
  EXPECT_EQ(model.edited_values.at(0).at("level"), nlohmann::json(0.1));
}

// Every choice of a machine's option shows whole in its box, whatever is picked, in every
// language, at the smallest main window a machine opens with and at a roomy one; where
// the pane is narrower than a box, the pane scrolls sideways to it.
TEST(PickerChoices, EveryValueShowsWholeInItsBox) {
  const auto embedded = load_embedded_data_files();
  const auto table = read_translations(embedded.translations_path, embedded.translations_text);
  ASSERT_TRUE(table) << table.error().text();
  // The active table is held by address, so it has to stay alive until the reset at the end of the
  // test.
  set_active_translations(&*table);
  const UiLanguage saved = current_ui_language();
  const auto entries = catalogue_entries({});
  for (const auto size : {ImGuiDriver::Size{544, 484}, ImGuiDriver::Size{1024, 768}}) {
    ImGuiDriver driver(size);
    ASSERT_TRUE(driver.ok()) << driver.error();
    for (const auto language : ui_language_order) {
      set_current_ui_language(language);
      for (const char* machine : {"cpc-6128", "zx-spectrum-plus3"}) {
        MachineChooserModel model;
        model.set_entries(entries, machine, false, false);
        const auto frames = [&](int count) {
          for (int i = 0; i < count; ++i) driver.raw_frame([&] { (void)driver.ui().machine_picker(model); });
        };
        frames(3);
        const auto& definition = *model.entries.at(model.selected).definition;
        for (std::size_t tab = 0; tab < 4; ++tab) {
          // The four tab titles are consecutive texts, so the tab number is an offset from the
          // first one. A tab that is not drawn for this machine is passed over.
          const auto title = window_label(ui_text_after(UiText::chooser_tab_general, tab), "text");
          const auto tab_item = driver.find(title);
          if (!tab_item) continue;
          driver.move_to((tab_item->x0 + tab_item->x1) / 2, (tab_item->y0 + tab_item->y1) / 2);
          frames(1);
          driver.mouse_button(true);
          frames(1);
          driver.mouse_button(false);
          frames(3);
          // GetStyle and CalcTextSize work on ImGui's current context, so the driver's own must be
          // current before measuring.
          ImGui::SetCurrentContext(driver.ui().context());
          const auto& style = ImGui::GetStyle();
          const ImGuiWindow* pane = nullptr;
          for (const ImGuiWindow* window : driver.ui().context()->Windows) {
            // ImGui builds a child window's name from its parent's name, a slash and its own, so
            // the pane is found by part of its name. Active leaves out windows that the latest
            // frame did not draw.
            if (window->Active && std::string_view(window->Name).find("/##detail") != std::string_view::npos) {
              pane = window;
            }
          }
          ASSERT_NE(pane, nullptr);
          for (const auto& option : definition.options) {
            if (option.type != OptionType::choice || static_cast<std::size_t>(option.tab) != tab) continue;
            const auto box = driver.find("##" + option.id);
            if (!box) {
              ADD_FAILURE() << machine << " " << option.id << " not drawn";
              continue;
            }
            // Past the pane's right edge the pane scrolls to it.
            EXPECT_TRUE(box->x1 <= pane->InnerClipRect.Max.x + 0.5f || pane->ScrollbarX)
                << size.width << "x" << size.height << " " << ui_language_code(language) << " " << machine << " "
                << option.id << " runs out of the pane";
            // The room for text is the box less its arrow button, which is as wide as a frame is
            // high, and the padding on both sides. A box of 200 with a frame height of 19 and
            // padding of 3 leaves 200 - 19 - 6 = 175.
            const float shown = box->x1 - box->x0 - ImGui::GetFrameHeight() - 2 * style.FramePadding.x;
            // Each value is measured, not just the one picked, since any of them may end up in the
            // box. The half pixel allows for rounding.
            for (const auto& value : option.values) {
              const std::string text(translate(*table, value.label, language));
              EXPECT_GE(shown + 0.5f, ImGui::CalcTextSize(text.c_str()).x)
                  << size.width << "x" << size.height << " " << ui_language_code(language) << " " << machine << " "
                  << option.id << ": \"" << text << "\" is cut";
            }
          }
        }
        // The model ends with this round, so the picker draws one frame with it closed before the
        // next model opens.
        model.open = false;
        frames(1);
      }
    }
  }
  set_current_ui_language(saved);
  // The active table is cleared before the local one it points to is destroyed.
  set_active_translations(nullptr);
}

}  // namespace
}  // namespace plena::frontend

/*
 * Builds the sample model and the list of scenes that show each tool window in a telling state. A
 * scene holds a name, the window's ImGui id, and two functions that open and close it by writing
 * to the state kept in the driver's interface. The caller runs the opening function, draws frames,
 * then runs the closing one and draws again, so that scenes can share one driver. Opening refills
 * the state it needs, but closing mostly clears just the open flag, so older content stays until
 * the next opening.
 */
#include "tool_window_scenes.hpp"

#include <cstdint>
#include <filesystem>

#include "catalogue_entries.hpp"
#include "config/host_keyboard_layout.hpp"
#include "config/input_editor.hpp"
#include "defs/keyboard_layout.hpp"
#include "support/testdata.hpp"
#include "tool_window_samples.hpp"

namespace plena::frontend {

namespace {

using test::ImGuiDriver;

std::vector<MachineChooserEntry> entries() {
  const auto rom = test::testdata_file("roms/spectrum.rom");
  // Without the ROM file the catalogue is still built, from an empty path.
  return catalogue_entries(rom.value_or(std::filesystem::path()));
}

// Selects by id among the entries already set, so it must run after set_entries. An unknown id
// leaves the selection as it was.
void select(MachineChooserModel& picker, std::string_view id) {
  for (std::uint64_t i = 0; i < picker.entries.size(); ++i) {
    if (picker.entries[i].definition->id == id) picker.selected = i;
  }
}

// The input window on a CPC with two joystick ports; `page` picks what it shows.
ToolWindowScene input_scene(std::string name, std::function<void(config::InputEditor&)> page) {
  // The page function is captured by value, since the scene is kept and run long after this call
  // has returned.
  return {std::move(name), "###input",
          [page](ImGuiDriver& driver) {
            config::InputSettings settings;
            settings.layout = find_keyboard_layout("amstrad-cpc");
            // Two buttons of the first set get keys, one of them with a second key, so that both
            // forms appear on the page.
            settings.pad_keys.sets[0][0] = {{config::InputSourceKind::button, 0}, "space", ""};
            settings.pad_keys.sets[0][1] = {{config::InputSourceKind::button, 1}, "shift", "a"};
            auto& editor = driver.ui().input_state;
            // Replaces the whole editor, so that nothing a former input scene set, such as its
            // page or a running capture, carries over. Anything set on the editor must therefore
            // come after this line.
            editor = config::InputEditor(config::default_joystick_mappings(), config::PointerSettings{}, 2, settings,
                                         config::InputBindings::defaults());
            editor.game_profile = true;
            // Runs after the defaults are in place, so a page only states what differs from them.
            page(editor);
            editor.open = true;
          },
          [](ImGuiDriver& driver) { driver.ui().input_state.open = false; }};
}

}  // namespace

UiModel scene_model() {
  UiModel model;
  model.machine_name = "ZX Spectrum 48K";
  model.content_name = "juego.tzx";
  model.fps = 50;
  model.status_bar_visible = true;
  model.can_type = true;
  model.pointer_device_offered = true;
  model.tape = TapeView{true, true, 3, 12, true, false, std::nullopt};
  model.about_text = "Plenumbra 0.1.0\nEmulador de computadoras y consolas.";
  // If the layout is not found the model simply has no key legends.
  if (const auto* keyboard = config::host_keyboard_layout("zx-spectrum")) {
    for (auto& [pc, machine] : config::build_key_legend(*keyboard)) model.key_legends.push_back({pc, machine});
  }
  return model;
}

std::vector<ToolWindowScene> tool_window_scenes() {
  std::vector<ToolWindowScene> scenes;
  scenes.push_back({"keys", "###keys", [](ImGuiDriver& d) { d.ui().keys_open = true; },
                    [](ImGuiDriver& d) { d.ui().keys_open = false; }});
  scenes.push_back({"about", "###about", [](ImGuiDriver& d) { d.ui().about_open = true; },
                    [](ImGuiDriver& d) { d.ui().about_open = false; }});
  // Shared by the three hardware scenes, which use the same window and the same state.
  const auto close_picker = [](ImGuiDriver& d) { d.ui().picker_state.open = false; };
  scenes.push_back({"hardware", "###hardware",
                    [](ImGuiDriver& d) { d.ui().picker_state.set_entries(entries(), "zx-spectrum-48k", true, false); },
                    close_picker});
  // Another machine, its BIOS files missing: the restart note and the missing lines.
  scenes.push_back({"hardware-other", "###hardware",
                    [](ImGuiDriver& d) {
                      auto& picker = d.ui().picker_state;
                      picker.set_entries(entries(), "zx-spectrum-48k", true, false);
                      // Lifted before selecting, because the machine chosen next lacks files and
                      // would not count as complete.
                      picker.only_complete = false;
                      select(picker, "cpc-6128");
                    },
                    close_picker});
  scenes.push_back({"hardware-start", "###hardware",
                    [](ImGuiDriver& d) { d.ui().picker_state.set_entries(entries(), "zx-spectrum-48k", false, true); },
                    close_picker});
  // An empty page function shows the editor just as input_scene prepares it.
  scenes.push_back(input_scene("input-keys", [](config::InputEditor&) {}));
  scenes.push_back(input_scene("input-gamepad", [](config::InputEditor& e) { e.device = 4; }));
  // Device, row and capture flag are set together, so the window is caught while it waits for an
  // input on that row.
  scenes.push_back(input_scene("input-capture", [](config::InputEditor& e) {
    e.device = 5;
    e.row = 2;
    e.capturing = true;
  }));
  // Two keyboard sets on one port: the warning under the buttons.
  scenes.push_back(input_scene("input-clash", [](config::InputEditor& e) {
    // Mappings 0 and 2 are both sent to port 1, which is what brings the warning up.
    e.mappings[0].port = 1;
    e.mappings[2].port = 1;
  }));
  scenes.push_back(input_scene("input-mouse", [](config::InputEditor& e) { e.pointer_page = true; }));
  scenes.push_back(input_scene("input-shortcuts", [](config::InputEditor& e) { e.hotkeys_page = true; }));
  // Filling the model is the whole opening step here; no open flag is set, unlike in the picture
  // and basic scenes.
  scenes.push_back({"tape", "###taperecorder", [](ImGuiDriver& d) { fill_playing_tape(d.ui().tape_state); },
                    [](ImGuiDriver& d) { d.ui().tape_state.open = false; }});
  scenes.push_back({"picture", "###imageadjust",
                    [](ImGuiDriver& d) {
                      // All four values are set outright, so the scene looks the same whatever was
                      // left in the state.
                      d.ui().picture_state.values = {10, 120, 100, 180};
                      d.ui().picture_state.open = true;
                    },
                    [](ImGuiDriver& d) { d.ui().picture_state.open = false; }});
  scenes.push_back({"basic", "###basicprogram",
                    [](ImGuiDriver& d) {
                      fill_basic_job(d.ui().basic_state);
                      d.ui().basic_state.open = true;
                    },
                    [](ImGuiDriver& d) { d.ui().basic_state.open = false; }});
  scenes.push_back({"cheats", "###cheats",
                    [](ImGuiDriver& d) {
                      fill_cheats(d.ui().cheats_state);
                      // Has to follow fill_cheats, which supplies the three candidates to choose
                      // from.
                      d.ui().cheats_state.select_candidate(1);
                    },
                    [](ImGuiDriver& d) { d.ui().cheats_state.window_open = false; }});
  scenes.push_back({"rewind", "###rewind",
                    [](ImGuiDriver& d) {
                      // Textures belong to a renderer, so show gets the driver's own. The third
                      // picture is smaller, 96 x 72 against 128 x 96, to show how unequal sizes
                      // line up.
                      d.ui().rewind_state.show(d.renderer(), {{30, 2, thumbnail(128, 96, 0x3050A0)},
                                                              {29, 3, thumbnail(128, 96, 0xA05030)},
                                                              {28, 75, thumbnail(96, 72, 0x30A050)}});
                    },
                    [](ImGuiDriver& d) { d.ui().rewind_state.open = false; }});
  return scenes;
}

}  // namespace plena::frontend

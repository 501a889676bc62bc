/*
 * Builds the complete set of menus for one frame from a UiModel. build_menus wraps the model in a
 * Builder, collects the menus in order, taking the media menu from build_media_menu, and finally
 * fills in the hotkey texts across all of them. Builder's methods only read the model and turn its
 * state into check marks, greyed items and optional sections. An action item carries a command and
 * an index that request_for_command later reads back, so the numbering on both sides has to agree.
 */
#include "ui/menu_model.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "config/hotkey_text.hpp"
#include "defs/ui_language.hpp"
#include "ui/menu_items.hpp"
#include "ui/status_texts.hpp"
#include "ui/ui_text.hpp"

namespace plena::frontend {

namespace {

using namespace menu_items;
using C = MenuCommand;

// `value` serves twice, as the command's index and as the number compared with the current
// preference. It must therefore equal the enum value that choose() in ui/menu_command.cpp casts it
// to.
struct ChoiceRow {
  std::uint8_t value;
  UiText text;
};

// choose() accepts only 0 to 2, so a fourth row in any of these three tables would make an item
// that does nothing until that limit is raised too.
constexpr std::array<ChoiceRow, 3> border_rows = {
    {{0, UiText::border_small}, {1, UiText::border_medium}, {2, UiText::border_large}}};
constexpr std::array<ChoiceRow, 3> aspect_rows = {
    {{0, UiText::aspect_original}, {1, UiText::aspect_tv}, {2, UiText::aspect_square_pixels}}};
constexpr std::array<ChoiceRow, 3> fit_rows = {
    {{0, UiText::fit_without_distorting}, {1, UiText::fit_integer_scale}, {2, UiText::fit_stretch}}};

// Native menu ids carry the index in 8 bits, so entries past 256 could not be told apart.
constexpr std::size_t recent_limit = 256;
// With four ports of 32 devices the highest packed index is 3 * 32 + 31 = 127, which fits the 8
// bits of a native menu id.
constexpr std::uint64_t port_limit = 4;
// port_device_request divides by the same number to unpack the index, so the two must change
// together.
constexpr std::size_t devices_per_port = 32;

// Holds the model by reference, so it must not outlive the model; build_menus keeps it only for
// the length of one call.
struct Builder {
  const UiModel& model;

  const config::UiPreferences& prefs() const { return model.preferences; }

  // Brings the slot into 1 to state_slot_count, so that file() can use current_slot() - 1 as a
  // position in slot_used. A state_slot of 0 counts as slot 1.
  std::uint32_t current_slot() const { return std::clamp<std::uint32_t>(model.state_slot, 1, state_slot_count); }

  std::int32_t current_zoom() const {
    auto zoom = prefs().scale;
    // Caps the stored scale at what fits, and the next line keeps the result at 1 or more. Scale 5
    // with max_scale 3 gives 3; scale 4 with max_scale 0 first becomes 0 and is then returned as
    // 1.
    if (zoom > std::max(1, model.max_scale)) zoom = model.max_scale;
    return zoom < 2 ? 1 : zoom;
  }

  template <std::size_t N>
  std::vector<MenuItem> choices(const std::array<ChoiceRow, N>& rows, C command, std::uint8_t current) const {
    std::vector<MenuItem> items;
    for (const auto& row : rows) {
      items.push_back(choice(row.text, command, row.value, row.value == current));
    }
    return items;
  }

  std::vector<MenuItem> recent_files() const {
    std::vector<MenuItem> items;
    const auto count = std::min(model.recent_files.size(), recent_limit);
    // An item carries only its position, and open_recent looks the path up by it, so the model
    // given to request_for_command needs the same list in the same order.
    for (std::size_t i = 0; i < count; ++i) {
      const auto& path = model.recent_files[i];
      // Cuts after the last slash of either kind, so "games/one.tap" is shown as "one.tap"; a path
      // without a slash is shown whole. The tooltip keeps the full path, which tells apart files
      // of the same name.
      const auto cut = path.find_last_of("\\/");
      auto item = labelled_action(cut == std::string::npos ? path : path.substr(cut + 1), C::open_recent,
                                  static_cast<std::uint32_t>(i));
      item.tooltip = path;
      items.push_back(std::move(item));
    }
    return items;
  }

  std::vector<MenuItem> slots() const {
    std::vector<MenuItem> items;
    for (std::uint32_t slot = 1; slot <= state_slot_count; ++slot) {
      auto label = format_text(ui_text(UiText::slot_number), slot);
      // Slots count from 1 but slot_used from 0, so slot 1 is element 0.
      if (model.slot_used[slot - 1]) label += ui_text(UiText::slot_used);
      items.push_back(labelled_action(std::move(label), C::select_slot, slot, true, slot == model.state_slot));
    }
    return items;
  }

  std::vector<MenuItem> zoom() const {
    std::vector<MenuItem> items;
    const auto current = current_zoom();
    for (std::int32_t factor = 1; factor <= 6; ++factor) {
      // Factors that do not fit are greyed, not left out. The check mark follows the capped
      // factor: scale 5 with max_scale 3 marks 3x.
      items.push_back(labelled_action(fmt::format("{}x", factor), C::set_scale, static_cast<std::uint32_t>(factor),
                                      factor <= model.max_scale, factor == current));
    }
    return items;
  }

  std::vector<MenuItem> speeds() const {
    std::vector<MenuItem> items;
    for (std::size_t i = 0; i < speed_table.size(); ++i) {
      // The index is the place in speed_table, not the multiplier: the item for 6 carries 3. A
      // model.speed missing from the table leaves every item unchecked.
      items.push_back(labelled_action(speed_label(speed_table[i]), C::set_speed, static_cast<std::uint32_t>(i), true,
                                      speed_table[i] == model.speed));
    }
    return items;
  }

  std::vector<MenuItem> languages() const {
    const auto current = find_ui_language(prefs().language);
    std::vector<MenuItem> items;
    // Checked whenever the stored code leads to no language, so the menu always has one of its
    // entries to mark as current.
    items.push_back(choice(UiText::automatic_system_language, C::set_language, 0, !current.has_value()));
    for (std::size_t i = 0; i < ui_language_order.size(); ++i) {
      const auto language = ui_language_order[i];
      // ui_language_order gives the order of the items, while ui_language_table is indexed by the
      // language's own number, so `i` must not be used here.
      const auto native = ui_language_table[static_cast<std::size_t>(language)].native_name;
      // Index 0 belongs to the automatic entry, so languages start at 1 and language_request takes
      // the 1 off again.
      items.push_back(labelled_action(std::string(native), C::set_language, static_cast<std::uint32_t>(i + 1), true,
                                      current == language));
    }
    return items;
  }

  std::vector<MenuItem> sound_outputs() const {
    // An empty optional compares unequal to any value, so neither item is checked when the model
    // has no sound output; control() greys the submenu in that case.
    return {
        choice(UiText::unfiltered, C::set_sound_output, 0, model.sound_output == std::uint8_t{0}),
        choice(UiText::tv_speaker, C::set_sound_output, 1, model.sound_output == std::uint8_t{1}),
    };
  }

  std::vector<MenuItem> ports() const {
    std::vector<MenuItem> items;
    const auto count = std::min(model.port_count, port_limit);
    for (std::uint64_t p = 0; p < count; ++p) {
      std::vector<MenuItem> devices;
      // The lists may be shorter than port_count. A port beyond port_devices still gets its
      // submenu, greyed and empty, and one beyond port_selection is compared with an empty id.
      if (p < model.port_devices.size()) {
        const auto& offered = model.port_devices[p];
        const auto selected = p < model.port_selection.size() ? model.port_selection[p] : std::string();
        for (std::size_t d = 0; d < std::min(offered.size(), devices_per_port); ++d) {
          // Port and device share one index: port 2, device 5 gives 2 * 32 + 5 = 69, which
          // port_device_request splits again.
          devices.push_back(labelled_action(offered[d].display_name, C::set_port_device,
                                            static_cast<std::uint32_t>(p * devices_per_port + d), true,
                                            offered[d].id == selected));
        }
      }
      // Read before the vector is moved from. Function arguments have no fixed order of
      // evaluation, so a test inside the call below might see it already emptied.
      const bool any = !devices.empty();
      items.push_back(submenu(format_text(ui_text(UiText::port_number), p + 1), std::move(devices), any));
    }
    return items;
  }

  Menu file() const {
    auto recent = recent_files();
    // Taken before `recent` is moved into the submenu below, which would leave nothing reliable to
    // test.
    const bool any_recent = !recent.empty();
    auto exit = action(C::exit);
    // Written by hand, as the text does not come from the preferences. The show_hotkeys pass in
    // build_menus replaces it only if this command has a hotkey.
    exit.shortcut = "Alt+F4";
    return {std::string(ui_text(UiText::menu_file)),
            {
                action(C::open),
                submenu(std::string(ui_text(UiText::recent_files)), std::move(recent), any_recent),
                separator(),
                action(C::save_state),
                action(C::load_state, 0, model.slot_used[current_slot() - 1]),
                submenu(std::string(ui_text(UiText::slot)), slots()),
                action(C::save_state_as),
                action(C::load_state_from),
                separator(),
                action(C::screenshot),
                separator(),
                std::move(exit),
            }};
  }

  Menu edit() const {
    return {std::string(ui_text(UiText::menu_edit)),
            {
                action(C::copy_image),
                action(C::paste_text, 0, model.can_type),
                action(C::paste_text_file, 0, model.can_type),
                action(C::stop_typing, 0, model.typing_active),
                separator(),
                action(C::load_basic_file, 0, model.can_type),
                action(C::save_basic_text, 0, model.has_basic),
                action(C::copy_listing, 0, model.has_basic),
            }};
  }

  // The border, aspect and scaling preferences are cast to plain numbers so that choices() can
  // compare them with the row values. The fullscreen mark comes from the model itself, not from
  // the preferences.
  Menu view() const {
    const auto& p = prefs();
    return {std::string(ui_text(UiText::menu_view)),
            {
                action(C::toggle_toolbar, 0, true, p.toolbar),
                action(C::toggle_status_bar, 0, true, p.status_bar),
                separator(),
                action(C::toggle_fullscreen, 0, true, model.fullscreen),
                submenu(std::string(ui_text(UiText::border)),
                        choices(border_rows, C::set_border, static_cast<std::uint8_t>(p.border))),
                submenu(std::string(ui_text(UiText::zoom)), zoom()),
                submenu(std::string(ui_text(UiText::aspect_ratio)),
                        choices(aspect_rows, C::set_aspect, static_cast<std::uint8_t>(p.aspect))),
                submenu(std::string(ui_text(UiText::fit_to_screen)),
                        choices(fit_rows, C::set_fit, static_cast<std::uint8_t>(p.scaling))),
                separator(),
                submenu(std::string(ui_text(UiText::tv_effect)),
                        {
                            action(C::toggle_scanlines, 0, true, p.scanlines),
                            action(C::toggle_smoothing, 0, true, p.smoothing),
                            action(C::toggle_rounded_corners, 0, true, p.rounded_corners),
                        }),
                action(C::toggle_frame_blend, 0, true, p.frame_blend),
                action(C::picture_settings),
                separator(),
                action(C::toggle_vsync, 0, true, p.vsync),
                action(C::toggle_show_fps, 0, true, p.show_fps),
                action(C::toggle_indicators, 0, true, p.indicators),
                separator(),
                submenu(std::string(ui_text(UiText::language)), languages()),
            }};
  }

  Menu control() const {
    // Both step-back items depend on this preference, while toggle_rewind stays enabled so that it
    // can be turned on again.
    const bool rewind = prefs().rewind;
    return {std::string(ui_text(UiText::menu_control)),
            {
                action(C::pause, 0, true, model.paused),
                action(C::advance_frame),
                action(C::reset),
                action(C::power_cycle),
                submenu(std::string(ui_text(UiText::speed)), speeds()),
                separator(),
                action(C::step_back, 0, rewind),
                action(C::choose_step_back, 0, rewind),
                action(C::toggle_rewind, 0, true, rewind),
                separator(),
                submenu(std::string(ui_text(UiText::sound_output)), sound_outputs(), model.sound_output.has_value()),
                separator(),
                action(C::toggle_pause_in_background, 0, true, prefs().pause_in_background),
            }};
  }

  Menu input() const {
    auto items = ports();
    // Each optional block ends with its own separator, so leaving one out never puts two
    // separators together. With no ports and no typing, configure_inputs is the only item.
    if (model.can_type) {
      const bool by_character = model.keyboard_by_character;
      items.push_back(submenu(std::string(ui_text(UiText::keyboard)),
                              {
                                  choice(UiText::keyboard_by_position, C::set_keyboard_mode, 0, !by_character),
                                  choice(UiText::keyboard_by_character, C::set_keyboard_mode, 1, by_character),
                              }));
      auto keyboard = action(C::toggle_machine_keyboard, 0, true, model.machine_keyboard);
      // The focus key is kept apart from the chords that shortcut() reads, so its label has to be
      // set here.
      keyboard.shortcut = config::focus_key_label(prefs().shortcuts.focus_key);
      items.push_back(std::move(keyboard));
      items.push_back(separator());
    }
    if (model.port_count != 0) {
      // With a single port the item is shown but greyed; request_for_command likewise wants at
      // least two ports.
      items.push_back(action(C::swap_ports, 0, model.port_count != 1, model.ports_swapped));
      items.push_back(separator());
    }
    items.push_back(action(C::configure_inputs));
    return {std::string(ui_text(UiText::menu_input)), std::move(items)};
  }

  Menu machine() const {
    return {std::string(ui_text(UiText::menu_machine)),
            {
                action(C::hardware),
                action(C::cheats),
                separator(),
                action(C::reindex_bios),
                action(C::reset_settings),
            }};
  }

  Menu help() const {
    return {std::string(ui_text(UiText::menu_help)),
            {
                action(C::keys_help),
                action(C::about),
            }};
  }
};

}  // namespace

MenuModel build_menus(const UiModel& model, config::ScancodeNameFn names) {
  const Builder builder{model};
  MenuModel menus;
  menus.reserve(menu_count);
  menus.push_back(builder.file());
  menus.push_back(builder.edit());
  menus.push_back(builder.view());
  menus.push_back(builder.control());
  menus.push_back(builder.input());
  menus.push_back(builder.machine());
  menus.push_back(build_media_menu(model, names));
  menus.push_back(builder.help());
  // Runs last, when the menus are complete, and reaches into their submenus. The list section in
  // the media menu already has its texts; setting them again from the same preferences gives the
  // same result.
  for (auto& menu : menus) show_hotkeys(menu.items, model.preferences, names);
  return menus;
}

}  // namespace plena::frontend

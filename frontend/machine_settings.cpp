#include <fmt/format.h>

#include "frontend/frontend_messages.hpp"
#include "frontend/window_app.hpp"

namespace plena::frontend {

namespace {

ConfigLayer load_layer(const Launcher& launcher, const ConfigTarget& target) {
  return launcher.config ? launcher.config->load(target) : ConfigLayer{};
}

}  // namespace

std::vector<CheatPoke> cheat_pokes(const std::vector<Cheat>& list, std::uint8_t mode) {
  std::vector<CheatPoke> pokes;
  for (const Cheat& cheat : list) {
    if (cheat.enabled && cheat.mode == mode)
      pokes.push_back(CheatPoke{cheat.address, cheat.wide ? std::uint8_t{1} : std::uint8_t{0}, cheat.value});
  }
  return pokes;
}

void WindowApp::load_machine_settings() {
  // Every port is written again with the settings loaded now.
  input.forget_keyboard();
  input.forget_joysticks();
  resolved_pad_keys.reset();
  game_profile_active = false;
  if (!content_run.current().definition) {
    pad_key_sets = config::PadKeyMap{};
    input.set_ports_swapped(false);
    keyboard_by_character = false;
    return;
  }
  const ConfigLayer system =
      load_layer(launcher, ConfigTarget{ConfigScope::system, content_run.current().definition->id, {}});
  ConfigLayer game;
  if (const auto crc = content_run.current().content_crc32) {
    const ConfigTarget target{ConfigScope::game, content_run.current().definition->id, crc};
    game = load_layer(launcher, target);
    std::error_code error;
    game_profile_active =
        launcher.config && std::filesystem::is_regular_file(launcher.config->file_path(target), error);
  }
  pad_key_sets = config::PadKeyMap{};
  config::read_input_mappings(system.input, pad_key_sets);
  config::read_input_mappings(game.input, pad_key_sets);
  input.set_ports_swapped(
      config::read_swap_ports(game.input).value_or(config::read_swap_ports(system.input).value_or(false)));
  const std::optional<config::KeyboardMode> mode = config::read_keyboard_mode(game.input)
                                                       ? config::read_keyboard_mode(game.input)
                                                       : config::read_keyboard_mode(system.input);
  keyboard_by_character = mode == config::KeyboardMode::character;
  if (host_keyboard_map) {
    host_keyboard_map->set_mode(keyboard_by_character ? config::KeyboardMode::character
                                                      : config::KeyboardMode::position);
  }
  if (keyboard_layout && keyboard_port) {
    auto resolved = config::resolve_pad_keys(pad_key_sets, *keyboard_layout);
    if (!resolved.empty()) resolved_pad_keys = std::move(resolved);
  }
}

void WindowApp::change_machine_option(const std::string& option, bool value) {
  if (!content_run.current().definition) return;
  ConfigScope scope = ConfigScope::system;
  if (const auto crc = content_run.current().content_crc32) {
    const ConfigLayer game =
        load_layer(launcher, ConfigTarget{ConfigScope::game, content_run.current().definition->id, crc});
    if (game.options.is_object() && game.options.contains(option)) scope = ConfigScope::game;
  }
  MachineChoice choice;
  choice.machine_id = content_run.current().definition->id;
  choice.scope = scope;
  choice.option_values[option] = value;
  answers.set_machine_choice(std::move(choice));
}

void WindowApp::load_profile_cheats() {
  cheats.clear();
  if (const auto crc = content_run.current().content_crc32; crc && content_run.current().definition) {
    const ConfigLayer game =
        load_layer(launcher, ConfigTarget{ConfigScope::game, content_run.current().definition->id, crc});
    std::uint64_t invalid = 0;
    cheats = read_cheats(game.cheats, invalid);
    if (invalid > 0) logger.log(LogLevel::warn, fmt::runtime(msg::profile_cheats_invalid), invalid);
  }
  post(commands::SetCheats{cheat_pokes(cheats, cheat_mode_frame)});
  if (auto once = cheat_pokes(cheats, cheat_mode_once); !once.empty()) post(commands::PokeOnce{std::move(once)});
  if (tools.cheats_open()) show_cheats();
}

void WindowApp::show_cheats() {
  tools.show_cheats(cheats, game_profile_active);
  post(commands::MemorySearchReport{});
  last_search_report_ns = steady_ns();
}

}  // namespace plena::frontend

#include <fmt/format.h>

#include "frontend/frontend_messages.hpp"
#include "frontend/window_app.hpp"

namespace plena::frontend {

std::vector<CheatPoke> cheat_pokes(const std::vector<Cheat>& list, std::uint8_t mode) {
  std::vector<CheatPoke> pokes;
  for (const Cheat& cheat : list) {
    if (cheat.enabled && cheat.mode == mode)
      pokes.push_back(CheatPoke{cheat.address, cheat.wide ? std::uint8_t{1} : std::uint8_t{0}, cheat.value});
  }
  return pokes;
}

void WindowApp::load_machine_settings() {
  window_settings.forget_game_profile();
  if (!content_run.current().definition) {
    machine_input_.forget_settings();
    return;
  }
  const ConfigLayer system =
      launcher.load_config(ConfigTarget{ConfigScope::system, content_run.current().definition->id, {}});
  ConfigLayer game;
  if (const auto crc = content_run.current().content_crc32) {
    const ConfigTarget target{ConfigScope::game, content_run.current().definition->id, crc};
    game = launcher.load_config(target);
    window_settings.find_game_profile(content_run.current().definition->id, crc);
  }
  config::PadKeyMap pad_keys;
  config::read_input_mappings(system.input, pad_keys);
  read_input_mappings(game.input, pad_keys);
  const std::optional<config::KeyboardMode> mode = config::read_keyboard_mode(game.input)
                                                       ? config::read_keyboard_mode(game.input)
                                                       : config::read_keyboard_mode(system.input);
  machine_input_.take_settings(
      std::move(pad_keys),
      config::read_swap_ports(game.input).value_or(config::read_swap_ports(system.input).value_or(false)),
      mode == config::KeyboardMode::character);
}

void WindowApp::change_machine_option(const std::string& option, bool value) {
  if (!content_run.current().definition) return;
  ConfigScope scope = ConfigScope::system;
  if (const auto crc = content_run.current().content_crc32) {
    const ConfigLayer game =
        launcher.load_config(ConfigTarget{ConfigScope::game, content_run.current().definition->id, crc});
    if (game.options.is_object() && game.options.contains(option)) scope = ConfigScope::game;
  }
  MachineChoice choice;
  choice.machine_id = content_run.current().definition->id;
  choice.scope = scope;
  choice.option_values[option] = value;
  answers.set_machine_choice(std::move(choice));
}

void WindowApp::load_profile_cheats() {
  window_settings.load_cheats(content_run.current().definition, content_run.current().content_crc32);
  post(commands::SetCheats{cheat_pokes(window_settings.cheats(), cheat_mode_frame)});
  if (auto once = cheat_pokes(window_settings.cheats(), cheat_mode_once); !once.empty())
    post(commands::PokeOnce{std::move(once)});
  if (tools.cheats_open()) show_cheats();
}

void WindowApp::show_cheats() {
  tools.show_cheats(window_settings.cheats(), window_settings.game_profile_active());
  post(commands::MemorySearchReport{});
  window_settings.search_reported(steady_ns());
}

}  // namespace plena::frontend

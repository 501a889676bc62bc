#include <fmt/format.h>

#include "archive/rom_set.hpp"
#include "config/game_profile.hpp"
#include "config/option_changes.hpp"
#include "defs/translations.hpp"
#include "defs/ui_language.hpp"
#include "frontend/frontend_messages.hpp"
#include "frontend/window_app.hpp"
#include "util/file_io.hpp"
#include "util/path_text.hpp"

namespace plena::frontend {

std::filesystem::path state_save_path(std::filesystem::path path) {
  if (path.extension() != ".state") path += ".state";
  return path;
}

std::filesystem::path medium_save_path(std::filesystem::path path, std::string_view medium_name) {
  const std::string own = file_extension_lower(medium_name);
  if (!own.empty() && file_extension_lower(path_message_text(path.filename())) != own) path += "." + own;
  return path;
}

std::filesystem::path listing_save_path(std::filesystem::path path) {
  if (!path.has_extension()) path += ".bas";
  return path;
}

void WindowApp::apply_machine_choice(MachineChoice choice) {
  const bool same = content_run.current().definition && content_run.current().definition->id == choice.machine_id;
  const MachineDefinition* definition = find_definition(launcher.catalogue.definitions, choice.machine_id);
  if (!definition) {
    show_error(format_text(current_ui_text(UiText::unknown_machine), choice.machine_id));
    return;
  }
  if (!same) {
    const auto missing = launcher.missing_bios(*definition);
    if (!missing.empty()) {
      show_error(missing_bios_message(*definition, missing.front()->name, missing.front()->crc32));
      return;
    }
  }
  const nlohmann::json profile = config::make_profile_json(choice.scope, choice.machine_id, !same, choice.option_values,
                                                           content_run.current().display_name);
  if (launcher.config && profile.is_object() && !profile.empty()) {
    const ConfigTarget target{choice.scope, choice.machine_id, content_run.current().content_crc32};
    if (auto saved = launcher.config->save(target, profile); !saved) {
      show_error(format_text(current_ui_text(UiText::config_not_saved), path_message_text(saved.error().path),
                             saved.error().message));
    }
  }
  LaunchRequest request;
  request.machine = choice.machine_id;
  request.content = content_run.current().content_path;
  auto made = launcher.make_session_config(request);
  if (!made) {
    show_error(made.error().message);
    return;
  }
  for (const auto& [id, value] : choice.option_values) {
    const auto effective = made->option_values.find(id);
    if (effective == made->option_values.end() || effective->second == value) continue;
    for (const MachineOption& option : definition->options) {
      if (option.id == id) {
        show_status(format_text(current_ui_text(UiText::set_by_game),
                                translate(launcher.translations, option.label, current_ui_language())));
      }
    }
  }
  if (same) {
    OptionValues running;
    for (const MachineOption& option : definition->options) {
      const auto chosen = content_run.current().option_values.find(option.id);
      running[option.id] = chosen != content_run.current().option_values.end() ? chosen->second : option.default_value;
    }
    const OptionValues changed = config::changed_options(running, made->option_values);
    if (!config::options_need_restart(*definition, changed)) {
      for (const auto& [id, value] : changed) apply_port_device(id, value);
      content_run.current().option_values = made->option_values;
      content_run.current().document = made->config.document;
      return;
    }
  }
  switch_machine(std::move(*made));
}

}  // namespace plena::frontend

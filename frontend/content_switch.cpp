#include <fmt/format.h>

#include "archive/rom_set.hpp"
#include "defs/display_name.hpp"
#include "defs/media_kinds.hpp"
#include "defs/ui_language.hpp"
#include "frontend/media_drives.hpp"
#include "frontend/window_app.hpp"
#include "session/launch_request.hpp"

namespace plena::frontend {

namespace {

std::string machine_id_of(const SessionSetup& setup) {
  return setup.config.definition ? setup.config.definition->id : std::string();
}

}  // namespace

void WindowApp::open_content(const std::filesystem::path& path) {
  LaunchRequest request;
  if (content_run.current().definition) request.fallback = content_run.current().definition->id;
  request.content = path;
  auto made = launcher.make_session_config(request);
  if (!made) {
    show_error(made.error().message);
    return;
  }
  window_settings.save_recent_files(path);
  SessionSetup& setup = *made;
  const bool same_machine = setup.config.initial_content &&
                            setup.config.definition == content_run.current().definition &&
                            setup.config.document == content_run.current().document;
  if (same_machine) {
    RunInfo next;
    next.definition = content_run.current().definition;
    next.document = content_run.current().document;
    next.option_values = content_run.current().option_values;
    next.playlist_unit = content_run.current().playlist_unit;
    next.content_path = setup.content_path;
    next.content_crc32 = setup.content_crc32;
    next.display_name = setup.content_name;
    next.playlist = std::move(setup.content_list);
    next.content_name = setup.config.initial_content->name;
    if (next.playlist) next.playlist_name = next.content_name;
    content_run.load(std::move(next));
    post(commands::LoadContent{std::move(*setup.config.initial_content)});
    return;
  }
  const std::string name = setup.content_name;
  if (auto machine = switch_machine(std::move(setup))) {
    show_status(format_text(current_ui_text(UiText::content_on_machine_profile), name, *machine));
  }
}

std::optional<std::string> WindowApp::switch_machine(SessionSetup setup) {
  const MachineDefinition* previous_definition = content_run.current().definition;
  const std::string previous_machine = previous_definition ? previous_definition->id : std::string();
  const std::optional<std::filesystem::path> previous_content = content_run.current().content_path;
  const ContentRecord content{setup.content_path, setup.content_crc32, setup.content_name};
  const std::string machine = machine_id_of(setup);

  // A content the chosen machine will not take is asked about while the running machine
  // still runs, so that declining leaves it exactly as it was.
  std::optional<SessionSetup> resolved;
  bool asked_first = false;
  if (content.path && setup.config.definition && !options.frame_limit) {
    MachineDefinition chosen = *setup.config.definition;
    chosen.document = setup.config.document;
    if (!launcher.machine_takes(*content.path, chosen)) {
      const std::string proposed =
          proposed_machine(launcher, *content.path, *setup.config.definition, previous_definition, {});
      if (!proposed.empty()) {
        resolved = resolve_machine(proposed, content, setup.config.definition);
        if (!resolved) return std::nullopt;
        asked_first = true;
        if (proposed == previous_machine && previous_content == content.path) {
          // The machine the file needs is the one running it already.
          window_settings.save_game_profile(content.crc32, content.display_name, previous_machine);
          return previous_machine;
        }
      }
    }
  }

  std::optional<WindowError> kept;
  if (!asked_first) {
    auto started = start_machine(std::move(setup), false);
    if (started) return machine;
    kept = std::move(started.error());
    if ((kept->error_kind == ErrorKind::content_unrecognized || kept->error_kind == ErrorKind::wrong_machine) &&
        content.path && content_run.current().definition) {
      const std::string proposed = proposed_machine(launcher, *content.path, *content_run.current().definition,
                                                    previous_definition, kept->detail);
      resolved = resolve_machine(proposed, content, content_run.current().definition);
    }
  }
  if (resolved) {
    const std::string resolved_machine = machine_id_of(*resolved);
    auto again = start_machine(std::move(*resolved), false);
    if (again) {
      window_settings.save_game_profile(content.crc32, content.display_name, resolved_machine);
      return resolved_machine;
    }
    kept = std::move(again.error());
  }
  // The previous machine with the content it ran, even when the new machine has just
  // refused that same file; then the machine alone.
  LaunchRequest previous;
  previous.machine = previous_machine;
  previous.content = previous_content;
  for (const LaunchRequest& retry : machine_switch_requests(previous, std::nullopt)) {
    auto made = launcher.make_session_config(retry);
    if (!made) continue;
    if (start_machine(std::move(*made), false)) {
      show_error(kept->message);
      return std::nullopt;
    }
  }
  pending_error = std::move(kept);
  return std::nullopt;
}

std::optional<SessionSetup> WindowApp::resolve_machine(const std::string& machine_id, const ContentRecord& content,
                                                       const MachineDefinition* selected) {
  if (machine_id.empty() || !content.path || options.frame_limit) return std::nullopt;
  const MachineDefinition* definition = find_definition(launcher.catalogue.definitions, machine_id);
  if (!definition || !launcher.core_is_registered(*definition)) return std::nullopt;
  const std::string wanted = machine_display_name(*definition);
  const std::string running = selected ? machine_display_name(*selected) : "?";
  const std::string question =
      format_text(current_ui_text(UiText::switch_question), content.display_name, wanted, running, wanted);
  if (!hooks.confirm || !hooks.confirm(options.product_name, question, current_ui_text(UiText::switch_button),
                                       current_ui_text(UiText::chooser_cancel))) {
    return std::nullopt;
  }
  const auto missing = launcher.missing_bios(*definition);
  if (!missing.empty()) {
    hooks.error_box(options.product_name,
                    missing_bios_message(*definition, missing.front()->name, missing.front()->crc32));
    return std::nullopt;
  }
  LaunchRequest request;
  request.machine = machine_id;
  request.content = content.path;
  auto made = launcher.make_session_config(request);
  if (!made) {
    hooks.error_box(options.product_name, made.error().message);
    return std::nullopt;
  }
  return std::move(*made);
}

}  // namespace plena::frontend

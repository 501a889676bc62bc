#include "app/second_stage.hpp"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/catalogue_commands.hpp"
#include "app/data_root.hpp"
#include "app/exit_codes.hpp"
#include "app/headless_road.hpp"
#include "app/messages.hpp"
#include "app/positionals.hpp"
#include "app/run_setup.hpp"
#include "app/window_app.hpp"
#include "app/window_run.hpp"
#include "config/file_config_store.hpp"
#include "data/embedded_data.hpp"
#include "sdk/plena_core.h"
#include "session/launcher.hpp"
#include "util/file_write_calls.hpp"
#include "util/path_text.hpp"

namespace plena::cli {

namespace {

// Every road but the bare window needs a machine configuration. A text to type or a
// program to load needs one too: the machine chooser would drop them.
bool wants_setup(const Options& options, const ResolvedTarget& target) {
  return options.trace || options.frames_given || options.headless || options.capturefinal || target.machine ||
         target.file || was_given(options, OptionId::autoboot_command) || options.basic_file;
}

int launch_failed(const Options& options, Logger& logger, const Launcher& launcher, const LaunchRequest& request,
                  const LaunchError& error) {
  logger.error("{}", error.message);
  // A container holding only another machine's media names that machine, as a refused
  // loose file does.
  if (error.kind == LaunchErrorKind::content_not_for_machine && request.machine && request.content) {
    if (const MachineDefinition* running = find_machine(launcher.catalogue.definitions, *request.machine)) {
      if (const auto other = launcher.suggest_machine(*request.content, *running)) {
        logger.error(msg::run_suggestion, *other, *other);
      }
    }
  }
  if (error.kind == LaunchErrorKind::bios_unresolved) {
    if (options.headless) return exit_bios_missing;
    frontend::show_error_box(msg::error_box_title, error.message);
  }
  return launch_exit_code(static_cast<std::int64_t>(error.kind));
}

}  // namespace

int run_second_stage(const Options& options, Logger& logger, std::ostream& out) {
  const std::filesystem::path data_root = resolve_data_root(options.datadir);
  // A missing folder is made by the first write; a file in its place never would be, and
  // every ROM would then be reported missing. A root below a link that loops or leads to
  // nothing cannot be reached, nor made.
  if (!folder_reachable(data_root)) {
    logger.error(msg::data_root_not_folder, path_message_text(data_root));
    return exit_file_unusable;
  }
  const UserFolders folders = user_folders(data_root);
  // A ROM folder that is a link to no folder, or a file in its place, would have every ROM
  // reported missing.
  if (link_to_no_folder(folders.bios)) {
    logger.error(msg::bios_link_not_folder, path_message_text(folders.bios));
    return exit_file_unusable;
  }
  if (something_not_folder(folders.bios)) {
    logger.error(msg::bios_not_folder, path_message_text(folders.bios));
    return exit_file_unusable;
  }
  // One that may not be read would have every ROM reported missing too.
  if (const std::error_code why = folder_unreadable(folders.bios)) {
    logger.error(msg::bios_unreadable, path_message_text(folders.bios), system_reason_text(why));
    return exit_file_unusable;
  }
  std::optional<Launcher> launcher;
  {
    const EmbeddedData data = load_embedded_data_files();
    // A family core left out of this build has a null slot: it is absent, not refused.
    std::vector<plena_core_entry_fn> built;
    for (const plena_core_entry_fn entry : plena_builtin_cores) {
      if (entry != nullptr) built.push_back(entry);
    }
    launcher.emplace(folders, data, built.data(), built.size(), logger,
                     std::make_unique<config::FileConfigStore>(folders.config, logger));
  }

  if (options.command) return run_catalogue_command(options, logger, *launcher, out);

  auto target = resolve_positionals(options, launcher->catalogue.definitions);
  if (!target) {
    logger.error("{}", target.error().message);
    return target.error().kind == ResolveError::unknown_machine ? exit_machine_unusable : exit_command_line;
  }
  if (!wants_setup(options, *target)) return run_window(options, logger, *launcher, std::nullopt, data_root);

  LaunchRequest request;
  request.machine = target->machine;
  request.content = target->file;
  auto setup = launcher->make_session_config(request);
  if (!setup) return launch_failed(options, logger, *launcher, request, setup.error());
  if (auto filled = fill_session_config(options, *setup); !filled) {
    logger.error("{}", filled.error());
    return exit_file_unusable;
  }
  if (auto refusal = start_program_refusal(options, setup->config)) {
    logger.error("{}", *refusal);
    return exit_unsupported;
  }
  if (!options.headless) return run_window(options, logger, *launcher, std::move(*setup), data_root);
  return run_headless_road(options, logger, std::move(*setup), *launcher);
}

}  // namespace plena::cli

/*
 * Chooses which machine runs and recovers when one fails to start, working on the run record,
 * launcher and settings it holds by reference. A choice or file becomes a LaunchRequest,
 * make_session_config turns that into a SessionSetup, and the start_machine action runs it. When
 * content is refused, proposed_machine names a candidate and resolve_machine asks the user and
 * builds its setup. Later changes that need a restart go through switch_machine, which brings the
 * previous machine back on failure. Game profiles and recent files are written only once the
 * outcome is known, and an empty result means that nothing new took over.
 */
#include "frontend/machine_switcher.hpp"

#include <utility>

#include <fmt/format.h>

#include "archive/rom_set.hpp"
#include "config/game_profile.hpp"
#include "config/option_changes.hpp"
#include "defs/display_name.hpp"
#include "defs/translations.hpp"
#include "defs/ui_language.hpp"
#include "frontend/chooser_entries.hpp"
#include "frontend/frontend_messages.hpp"
#include "frontend/media_drives.hpp"
#include "sdk/messages.hpp"
#include "session/launch_request.hpp"
#include "util/path_text.hpp"

namespace plena::frontend {

namespace {

// Preselected in the start-up chooser only while the global configuration names no machine.
constexpr std::string_view default_chooser_machine = "zx-spectrum-48k";

// Gives an empty string when the setup has no definition. Callers that move the setup into
// start_machine must take the id first.
std::string machine_id_of(const SessionSetup& setup) {
  return setup.config.definition ? setup.config.definition->id : std::string();
}

}  // namespace

// The checksum is padded to eight lower-case hex digits, so 0x1a2b reads 00001a2b.
std::string missing_bios_message(const MachineDefinition& definition, std::string_view file_name, std::uint32_t crc32) {
  return format_text(current_ui_text(UiText::missing_bios), machine_display_name(definition), file_name,
                     fmt::format("{:08x}", crc32));
}

std::string shown_error_text(const SessionError& error) {
  struct Known {
    std::string_view core;
    UiText shown;
  };
  // Both save errors share one text, since the user sees the same thing either way: nothing is
  // inserted.
  static constexpr Known known[] = {
      {sdk::msg::no_tape, UiText::no_tape_recorder},
      {sdk::msg::no_basic, UiText::basic_no_basic},
      {sdk::msg::save_no_tape, UiText::nothing_inserted},
      {sdk::msg::save_no_disk, UiText::nothing_inserted},
  };
  // The whole message has to be equal. A core message with anything added to it falls through and
  // is shown as the core wrote it.
  for (const Known& k : known) {
    if (error.message == k.core) return current_ui_string(k.shown);
  }
  return error.message;
}

MachineSwitcher::MachineSwitcher(Launcher& launcher, const WindowOptions& options, const WindowHooks& hooks,
                                 ContentRun& content_run, WindowSettings& settings, MachineInput& input, Logger& logger,
                                 WindowServices& services, Actions actions)
    : launcher_(launcher),
      options_(options),
      hooks_(hooks),
      content_run_(content_run),
      settings_(settings),
      input_(input),
      logger_(logger),
      services_(services),
      actions_(std::move(actions)) {}

// Each failure goes back to the chooser, so the loop ends only when a setup is made or the user
// closes the chooser. The global configuration is read again on every turn, so a choice that was
// saved but could not be set up can be the preselected one next time.
std::optional<SessionSetup> MachineSwitcher::choose_at_start_up() {
  for (;;) {
    const ConfigLayer global = launcher_.load_config(ConfigTarget{});
    const std::string preselected = global.machine.value_or(std::string(default_chooser_machine));
    std::optional<MachineChoice> choice =
        actions_.ask_machine_choice(chooser_entries(launcher_, content_run_.current(), logger_), preselected);
    if (!choice) return std::nullopt;

    const MachineDefinition* definition = find_definition(launcher_.catalogue.definitions, choice->machine_id);
    // An id the catalogue does not know skips the BIOS check and is left to make_session_config to
    // accept or refuse.
    if (definition) {
      const auto missing = launcher_.missing_bios(*definition);
      // Checked before the save below, so a machine that lacks its BIOS does not become the
      // remembered one. Only the first missing file is named.
      if (!missing.empty()) {
        const std::string text = missing_bios_message(*definition, missing.front()->name, missing.front()->crc32);
        logger_.log(LogLevel::error, "{}", text);
        show_error_box(options_.product_name, text);
        continue;
      }
    }
    // The request further down carries the machine id but no option values. The saved profile is
    // the only place this method puts them, so the save has to come before the setup is made.
    if (launcher_.config) {
      const auto saved = launcher_.config->save(
          ConfigTarget{},
          config::make_profile_json(ConfigScope::global, choice->machine_id, true, choice->option_values, ""));
      if (!saved) {
        // A failed save is logged and the start goes on. The format text is a named message and
        // not a literal here, so fmt::runtime is used to check it at run time.
        logger_.log(LogLevel::warn, fmt::runtime(msg::chosen_machine_not_saved), path_message_text(saved.error().path),
                    saved.error().message);
      }
    }
    LaunchRequest request;
    request.machine = choice->machine_id;
    auto made = launcher_.make_session_config(request);
    if (!made) {
      logger_.log(LogLevel::error, "{}", made.error().message);
      show_error_box(options_.product_name, made.error().message);
      continue;
    }
    // The setup lives inside the expected, so without the explicit move it would be copied out.
    return std::move(*made);
  }
}

// Makes up to three attempts: the setup as given, the machine the content seems to need if the
// user agrees, then the first machine without content. Errors that have nothing to do with the
// choice of machine are returned at once.
std::expected<void, WindowError> MachineSwitcher::first_start(SessionSetup setup) {
  // Both values are taken here because the setup is moved away by the first attempt.
  const std::string first_machine = machine_id_of(setup);
  const std::optional<std::filesystem::path> content_path = setup.content_path;
  auto started = actions_.start_machine(std::move(setup), true);
  if (started) return {};
  const WindowError& error = started.error();
  // Under a frame limit, unrecognized content ends the run with its error. A wrong machine still
  // goes on, but resolve_machine declines without asking, so the next attempt is the bare machine.
  const bool retry = error.error_kind == ErrorKind::wrong_machine ||
                     (error.error_kind == ErrorKind::content_unrecognized && !options_.frame_limit);
  if (!retry) return started;

  WindowError fallback_error = error;
  const MachineDefinition* tried = content_run_.current().definition;
  // Copied and not referenced, because the next start may replace the current run while the
  // profile is still to be saved under this checksum and name.
  const ContentRecord content{content_path, content_run_.current().content_crc32, content_run_.current().display_name};
  // Without a definition or a file to examine, the detail of the error itself serves as the
  // machine id. It may be empty, which resolve_machine treats as no proposal.
  const std::string suggested =
      tried && content_path ? proposed_machine(launcher_, *content_path, *tried, nullptr, error.detail) : error.detail;
  if (auto resolved = resolve_machine(suggested, content, tried)) {
    const std::string machine_id = resolved->config.definition ? resolved->config.definition->id : suggested;
    auto moved = actions_.start_machine(std::move(*resolved), true);
    if (moved) {
      // Saved only after the machine has started, so a proposal that failed is not remembered for
      // the game.
      settings_.save_game_profile(content.crc32, content.display_name, machine_id);
      return {};
    }
    // The newer failure replaces the first one, so the user is told why the machine they agreed to
    // did not start.
    fallback_error = moved.error();
  }

  LaunchRequest request;
  request.machine = first_machine;
  auto bare = launcher_.make_session_config(request);
  if (!bare) return std::unexpected(window_error(bare.error().message));
  if (auto again = actions_.start_machine(std::move(*bare), true); !again) return again;
  // The bare machine runs by now. A wrong machine is not reported again, while any other error is
  // shown, through the call that fits whether it is already in the log.
  if (fallback_error.error_kind != ErrorKind::wrong_machine) {
    fallback_error.logged ? services_.show_logged_error(fallback_error.message)
                          : services_.show_error(fallback_error.message);
  }
  return {};
}

std::expected<void, WindowError> MachineSwitcher::open_content(const std::filesystem::path& path) {
  LaunchRequest request;
  // The running machine is offered as a fallback and not as the requested machine, which leaves
  // the setup free to come out with another one.
  if (content_run_.current().definition) request.fallback = content_run_.current().definition->id;
  request.content = path;
  auto made = launcher_.make_session_config(request);
  if (!made) {
    services_.show_error(made.error().message);
    return {};
  }
  // The recent list takes the file once it has opened: here for a machine started with it,
  // on the session's word for a load into the running machine.
  SessionSetup& setup = *made;
  // Definitions are compared by address and the documents as well, so the same machine with a
  // different document takes the restart path. Without initial content there is nothing to send to
  // the running session.
  const bool same_machine = setup.config.initial_content &&
                            setup.config.definition == content_run_.current().definition &&
                            setup.config.document == content_run_.current().document;
  if (same_machine) {
    RunInfo next;
    next.definition = content_run_.current().definition;
    next.document = content_run_.current().document;
    next.option_values = content_run_.current().option_values;
    next.playlist_unit = content_run_.current().playlist_unit;
    next.content_path = setup.content_path;
    next.content_crc32 = setup.content_crc32;
    next.display_name = setup.content_name;
    next.playlist = std::move(setup.content_list);
    // The names are read from the content before it is moved into the command below.
    next.content_name = setup.config.initial_content->name;
    next.keep_name = content_keep_name(*setup.config.initial_content);
    if (next.playlist) next.playlist_name = next.content_name;
    // The new run is recorded before the command is posted, so the session's later event, loaded
    // or refused, finds the run it belongs to.
    content_run_.load(std::move(next));
    services_.post(commands::LoadContent{std::move(*setup.config.initial_content)});
    return {};
  }
  const std::string name = setup.content_name;
  auto machine = switch_machine(std::move(setup));
  if (!machine) return std::unexpected(std::move(machine.error()));
  // Empty when the user declined or the previous machine was brought back. The file then stays out
  // of the recent list and no status is shown.
  if (*machine) {
    settings_.save_recent_files(path);
    services_.show_status(format_text(current_ui_text(UiText::content_on_machine_profile), name, **machine));
  }
  return {};
}

std::expected<void, WindowError> MachineSwitcher::apply_machine_choice(MachineChoice choice) {
  const bool same = content_run_.current().definition && content_run_.current().definition->id == choice.machine_id;
  const MachineDefinition* definition = find_definition(launcher_.catalogue.definitions, choice.machine_id);
  if (!definition) {
    services_.show_error(format_text(current_ui_text(UiText::unknown_machine), choice.machine_id));
    return {};
  }
  // The BIOS check is skipped for the machine that already runs.
  if (!same) {
    const auto missing = launcher_.missing_bios(*definition);
    if (!missing.empty()) {
      services_.show_error(missing_bios_message(*definition, missing.front()->name, missing.front()->crc32));
      return {};
    }
  }
  // The running file goes along only while it is still in the machine and the picked
  // machine can open it; otherwise the picked machine is offered without it, and declining
  // leaves everything as it was.
  std::optional<std::filesystem::path> carried =
      content_run_.current().content_ejected ? std::nullopt : content_run_.current().content_path;
  bool without_file = false;
  if (!same && carried && !launcher_.machine_takes(*carried, *definition)) {
    const std::string picked = machine_display_name(*definition);
    const std::string question = format_text(current_ui_text(UiText::start_without_file_question), picked,
                                             content_run_.current().display_name, picked);
    // With a frame limit or no confirm hook there is nobody to ask, which counts as declining.
    // Nothing has been saved or stopped up to this point.
    if (options_.frame_limit || !hooks_.confirm ||
        !hooks_.confirm(options_.product_name, question, current_ui_text(UiText::start_without_file_button),
                        current_ui_text(UiText::chooser_cancel))) {
      return {};
    }
    carried.reset();
    without_file = true;
  }
  const bool game_scope = choice.scope == ConfigScope::game;
  // A game profile belongs to the file, so when the file is left behind a null value is made here
  // and the test below saves nothing. Other scopes are still saved.
  const nlohmann::json profile =
      without_file && game_scope ? nlohmann::json()
                                 : config::make_profile_json(choice.scope, choice.machine_id, !same,
                                                             choice.option_values, content_run_.current().display_name);
  if (launcher_.config && profile.is_object() && !profile.empty()) {
    const ConfigTarget target{choice.scope, choice.machine_id, content_run_.current().content_crc32};
    // A failed save is reported but does not stop the change. It has to precede
    // make_session_config, because the request below carries no option values.
    if (auto saved = launcher_.config->save(target, profile); !saved) {
      services_.show_error(format_text(current_ui_text(UiText::config_not_saved), path_message_text(saved.error().path),
                                       saved.error().message));
    }
  }
  LaunchRequest request;
  request.machine = choice.machine_id;
  request.content = carried;
  auto made = launcher_.make_session_config(request);
  if (!made) {
    services_.show_error(made.error().message);
    return {};
  }
  // Compares what was asked with what the setup resolved to. If the user picked "on" and the setup
  // holds "off", something overrode the choice, and the status names that option. Options the
  // setup does not list are passed over.
  for (const auto& [id, value] : choice.option_values) {
    const auto effective = made->option_values.find(id);
    if (effective == made->option_values.end() || effective->second == value) continue;
    for (const MachineOption& option : definition->options) {
      if (option.id == id) {
        services_.show_status(format_text(current_ui_text(UiText::set_by_game),
                                          translate(launcher_.translations, option.label, current_ui_language())));
      }
    }
  }
  if (same) {
    // Options the run has no entry for count as their default, so the comparison has a running
    // value for every option of the definition.
    OptionValues running;
    for (const MachineOption& option : definition->options) {
      const auto chosen = content_run_.current().option_values.find(option.id);
      running[option.id] = chosen != content_run_.current().option_values.end() ? chosen->second : option.default_value;
    }
    const OptionValues changed = config::changed_options(running, made->option_values);
    if (!config::options_need_restart(*definition, changed)) {
      // Applied without a restart, one request for each changed option.
      for (const auto& [id, value] : changed) input_.request_device(id, value);
      content_run_.current().option_values = made->option_values;
      // open_content compares this document to decide whether a file fits the running machine. If
      // the old one stayed here, the next file would restart the machine for no reason.
      content_run_.current().document = made->config.document;
      return {};
    }
  }
  // Also reached for the same machine when a changed option needs a restart. A previous machine
  // running again counts as success here, as switch_machine has already shown the error.
  if (auto switched = switch_machine(std::move(*made)); !switched) return std::unexpected(std::move(switched.error()));
  return {};
}

// Called on each pass of the main loop while no error is pending, so it returns at once unless a
// refusal left a suggestion.
std::expected<void, WindowError> MachineSwitcher::recover_wrong_machine(const std::optional<SessionError>& last_error) {
  if (!content_run_.has_suggested_machine()) return {};
  // Taking the suggestion removes it, so one refusal leads to one question and not to a new one on
  // every pass.
  std::string suggested = *content_run_.take_suggested_machine();
  const RunInfo& source = content_run_.refused_or_current();
  // The refused file is described by copies, since the switch below may replace the run that
  // source refers to.
  const ContentRecord content{source.content_path, source.content_crc32, source.display_name};
  const MachineDefinition* running = content_run_.current().definition;
  if (running && content.path)
    suggested = proposed_machine(launcher_, *content.path, *running, nullptr, std::move(suggested));
  auto resolved = resolve_machine(suggested, content, running);
  if (!resolved) {
    if (last_error) {
      last_error->logged ? services_.show_logged_error(shown_error_text(*last_error))
                         : services_.show_error(shown_error_text(*last_error));
    }
    return {};
  }
  auto machine = switch_machine(std::move(*resolved));
  if (!machine) return std::unexpected(std::move(machine.error()));
  if (*machine) {
    if (content.path) settings_.save_recent_files(*content.path);
    settings_.save_game_profile(content.crc32, content.display_name, **machine);
    services_.show_status(
        format_text(current_ui_text(UiText::content_on_machine_profile), content.display_name, **machine));
  }
  return {};
}

// First asks while the old machine still runs, if the mismatch can be seen beforehand. Otherwise
// it starts the setup and reacts to the error. If nothing new starts, the previous machine is
// restored, and only when that fails too is an error returned.
std::expected<std::optional<std::string>, WindowError> MachineSwitcher::switch_machine(SessionSetup setup) {
  const MachineDefinition* previous_definition = content_run_.current().definition;
  const std::string previous_machine = previous_definition ? previous_definition->id : std::string();
  const std::optional<std::filesystem::path> previous_content = content_run_.current().content_path;
  const ContentRecord content{setup.content_path, setup.content_crc32, setup.content_name};
  const std::string machine = machine_id_of(setup);

  // A content the chosen machine will not take is asked about while the running machine
  // still runs, so that declining leaves it exactly as it was.
  std::optional<SessionSetup> resolved;
  bool asked_first = false;
  if (content.path && setup.config.definition && !options_.frame_limit) {
    // The check uses a copy of the definition carrying the setup's own document, so the machine is
    // judged as configured and not as listed in the catalogue.
    MachineDefinition chosen = *setup.config.definition;
    chosen.document = setup.config.document;
    if (!launcher_.machine_takes(*content.path, chosen)) {
      const std::string proposed =
          proposed_machine(launcher_, *content.path, *setup.config.definition, previous_definition, {});
      // With no proposal there is nothing to ask, so the setup is started anyway and the core has
      // the last word.
      if (!proposed.empty()) {
        resolved = resolve_machine(proposed, content, setup.config.definition);
        if (!resolved) return std::nullopt;
        asked_first = true;
        // For example, a file runs on A, is requested on B, and the proposal is A again: agreeing
        // saves A for the game and leaves it running without a restart.
        if (proposed == previous_machine && previous_content == content.path) {
          // The machine the file needs is the one running it already.
          settings_.save_game_profile(content.crc32, content.display_name, previous_machine);
          return previous_machine;
        }
      }
    }
  }

  // Holds the latest start error. Every path that reaches the restore loop has filled it, because
  // a setup agreed to beforehand is always started below and either returns or leaves its error
  // here.
  std::optional<WindowError> kept;
  if (!asked_first) {
    auto started = actions_.start_machine(std::move(setup), false);
    if (started) return machine;
    kept = std::move(started.error());
    // Only errors that another machine could cure lead to a question. The others go straight to
    // restoring the previous machine.
    if ((kept->error_kind == ErrorKind::content_unrecognized || kept->error_kind == ErrorKind::wrong_machine) &&
        content.path && content_run_.current().definition) {
      const std::string proposed = proposed_machine(launcher_, *content.path, *content_run_.current().definition,
                                                    previous_definition, kept->detail);
      resolved = resolve_machine(proposed, content, content_run_.current().definition);
    }
  }
  if (resolved) {
    const std::string resolved_machine = machine_id_of(*resolved);
    auto again = actions_.start_machine(std::move(*resolved), false);
    if (again) {
      settings_.save_game_profile(content.crc32, content.display_name, resolved_machine);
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
    auto made = launcher_.make_session_config(retry);
    // A request that cannot be set up is skipped, so the next one still gets its chance.
    if (!made) continue;
    if (actions_.start_machine(std::move(*made), false)) {
      // The old machine is back, but the user still learns why the change failed. The empty result
      // keeps callers from recording the file or a profile.
      kept->logged ? services_.show_logged_error(kept->message) : services_.show_error(kept->message);
      return std::nullopt;
    }
  }
  return std::unexpected(std::move(*kept));
}

// Starts nothing itself. An empty result covers no proposal, a refusal and a failed setup alike,
// so callers must treat them all as no.
std::optional<SessionSetup> MachineSwitcher::resolve_machine(const std::string& machine_id,
                                                             const ContentRecord& content,
                                                             const MachineDefinition* selected) {
  // An empty id or a missing path leaves nothing to switch for, and a run with a frame limit is
  // not interrupted by a question.
  if (machine_id.empty() || !content.path || options_.frame_limit) return std::nullopt;
  const MachineDefinition* definition = find_definition(launcher_.catalogue.definitions, machine_id);
  if (!definition || !launcher_.core_is_registered(*definition)) return std::nullopt;
  const std::string wanted = machine_display_name(*definition);
  const std::string running = selected ? machine_display_name(*selected) : "?";
  const std::string question =
      format_text(current_ui_text(UiText::switch_question), content.display_name, wanted, running, wanted);
  if (!hooks_.confirm || !hooks_.confirm(options_.product_name, question, current_ui_text(UiText::switch_button),
                                         current_ui_text(UiText::chooser_cancel))) {
    return std::nullopt;
  }
  // Looked at after the user has agreed, so a missing BIOS is reported only to someone who wants
  // the switch.
  const auto missing = launcher_.missing_bios(*definition);
  if (!missing.empty()) {
    hooks_.error_box(options_.product_name,
                     missing_bios_message(*definition, missing.front()->name, missing.front()->crc32));
    return std::nullopt;
  }
  LaunchRequest request;
  request.machine = machine_id;
  request.content = content.path;
  auto made = launcher_.make_session_config(request);
  if (!made) {
    hooks_.error_box(options_.product_name, made.error().message);
    return std::nullopt;
  }
  return std::move(*made);
}

void MachineSwitcher::show_hardware(ToolWindows& tools, DialogAnswers& answers) {
  const RunInfo& run = content_run_.current();
  std::vector<MachineChooserEntry> entries = chooser_entries(launcher_, run, logger_);
  const std::string running = run.definition ? run.definition->id : std::string();
  // A choice still waiting is passed through the chooser and written back, so it is not lost when
  // the chooser leaves it unchanged.
  std::optional<MachineChoice> chosen = answers.machine_choice();
  tools.show_machine_chooser(std::move(entries), running, settings_.game_profile_active(), chosen);
  answers.set_machine_choice(std::move(chosen));
}

void MachineSwitcher::reset(std::uint32_t kind, MediaDrives& drives) {
  const bool sent = services_.post(commands::Reset{kind});
  // Any kind other than 0 counts as a power cycle here. The rewind goes to the first tape unit and
  // is left out when the machine has none.
  if (kind != 0 && settings_.preferences().rewind_tape_on_power) {
    if (const auto tape = drives.unit(PLENA_MEDIA_TAPE, 0)) drives.control(*tape, PLENA_MEDIA_REWIND);
  }
  // A reset that never reached the machine must not be reported as done.
  services_.show_status(current_ui_string(!sent       ? UiText::not_sent
                                          : kind == 0 ? UiText::machine_reset
                                                      : UiText::power_cycled));
}

void MachineSwitcher::reindex_bios() {
  // The held index is dropped first, so that bios_index() does not find the old one. It is called
  // here for its effect, and its result is not used.
  launcher_.bios.reset();
  launcher_.bios_index();
  services_.show_status(current_ui_string(UiText::bios_reindexed));
}

}  // namespace plena::frontend

/*
 * Works out what a run starts with: the machine, its option-patched document, its BIOS images and
 * the content to insert. Content is read twice: the first read identifies the game, whose
 * configuration layer may name the machine, and the second is narrowed to what that machine takes.
 * If the second read yields different bytes, the game layer and the document are computed again. A
 * failing step returns a LaunchError at once, but an unknown machine named by a layer is only
 * logged.
 */
#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "archive/rom_set.hpp"
#include "defs/content_file.hpp"
#include "defs/media_kinds.hpp"
#include "defs/option_values.hpp"
#include "session/archive_containers.hpp"
#include "session/config_options.hpp"
#include "session/launcher.hpp"
#include "session/session_messages.hpp"
#include "util/crc32.hpp"
#include "util/file_name.hpp"
#include "util/path_text.hpp"
#include "util/user_text.hpp"

namespace plena {
namespace {

constexpr std::string_view default_machine = "zx-spectrum-48k";

// The text after the last '/' or '\' of the path, whichever system wrote it.
std::string file_name_text(const std::filesystem::path& path) {
  // Both separators count, so "a\b/c.tap" gives "c.tap". A path ending in a separator gives an
  // empty text, and one without any comes back whole.
  const std::string text = path_message_text(path);
  const auto slash = text.find_last_of("/\\");
  return slash == std::string::npos ? text : text.substr(slash + 1);
}

std::unexpected<LaunchError> fail(LaunchErrorKind kind, std::string message) {
  return std::unexpected(LaunchError{kind, std::move(message)});
}

}  // namespace

// Passes a layer's machine through only if the catalogue has it. Otherwise the result is the same
// as for a layer that names none, so the caller moves on to its next choice.
std::optional<std::string> Launcher::known_layer_machine(const std::optional<std::string>& machine, ConfigScope scope) {
  if (!machine) return std::nullopt;
  const auto& definitions = catalogue.definitions;
  if (std::any_of(definitions.begin(), definitions.end(),
                  [&](const MachineDefinition& definition) { return definition.id == *machine; })) {
    return machine;
  }
  // emplace reports true only the first time this scope and id are stored, so repeated launches do
  // not repeat the warning. The same id in both the game and the global layer warns twice, once
  // for each scope.
  if (warned_layer_machines_.emplace(scope, *machine).second) {
    logger.warn(session_msg::config_machine_unknown, config_scope_word(scope), quoted_user_text(*machine));
  }
  return std::nullopt;
}

std::expected<SessionSetup, LaunchError> Launcher::make_session_config(const LaunchRequest& request) {
  const ArchiveContainers containers;
  SessionSetup setup;

  if (request.content) {
    // No machine is chosen yet, so this read goes by the launcher's own extension list. Only the
    // path, CRC-32 and name are kept; the content is loaded again below.
    const auto content = load_content_file(containers, *request.content, extensions);
    if (!content) return std::unexpected(to_launch_error(content.error()));
    setup.content_path = *request.content;
    setup.content_crc32 = crc32_of(content->bytes);
    setup.content_name = file_name_text(*request.content);
    if (is_playlist(*request.content)) {
      auto list = read_playlist(*request.content);
      if (!list) return std::unexpected(to_launch_error(std::move(list.error())));
      setup.content_list = std::move(*list);
    }
  }

  const ConfigLayer global = config->load({ConfigScope::global, {}, std::nullopt});
  auto game_layer = [&](std::optional<std::uint32_t> crc) {
    return crc ? config->load({ConfigScope::game, {}, crc}) : ConfigLayer{};
  };
  ConfigLayer game = game_layer(setup.content_crc32);

  // A machine a layer names but the catalogue lacks would block every run that relies on
  // it: it counts as not named, and the choice goes on as on a first start.
  const std::optional<std::string> game_machine = known_layer_machine(game.machine, ConfigScope::game);
  const std::optional<std::string> global_machine = known_layer_machine(global.machine, ConfigScope::global);
  std::string chosen(default_machine);
  // The first one set wins: with no machine requested, a game layer naming A beats a global layer
  // naming B. The request and the fallback are not checked against the catalogue beforehand, so an
  // unknown id there ends in machine_unknown instead of falling to the next choice.
  const std::array<const std::optional<std::string>*, 4> choices{&request.machine, &game_machine, &request.fallback,
                                                                 &global_machine};
  for (const auto* candidate : choices) {
    if (*candidate) {
      chosen = **candidate;
      break;
    }
  }

  const auto& definitions = catalogue.definitions;
  const auto found = std::find_if(definitions.begin(), definitions.end(),
                                  [&](const MachineDefinition& definition) { return definition.id == chosen; });
  if (found == definitions.end()) {
    return fail(LaunchErrorKind::machine_unknown,
                fmt::format("maquina desconocida o con definicion invalida: {}", chosen));
  }
  const MachineDefinition& definition = *found;
  const auto core =
      std::find_if(cores.begin(), cores.end(), [&](const CoreRecord& c) { return c.id == definition.core; });
  if (core == cores.end()) {
    return fail(LaunchErrorKind::core_missing,
                fmt::format("no hay un core '{}' para la maquina {}", definition.core, definition.id));
  }

  const ConfigLayer system = config->load({ConfigScope::system, definition.id, std::nullopt});
  // Captures by reference, so each call sees the current game layer and CRC-32; both must be
  // updated before calling it again. It also refills setup.option_values, keeping them in step
  // with the document.
  auto effective_document = [&]() -> std::expected<nlohmann::json, LaunchError> {
    setup.option_values = apply_config_options(definition, global, system, game, logger, setup.content_crc32);
    auto document = apply_option_values(definition, setup.option_values);
    if (!document) return fail(LaunchErrorKind::options_invalid, document.error().text());
    return std::move(*document);
  };
  auto document = effective_document();
  if (!document) return std::unexpected(std::move(document.error()));

  std::vector<RomImage> rom_images;
  if (!definition.bios.empty()) {
    auto images = archive::resolve_bios(definition, bios_index(), folders.bios, logger, launcher_bios_limits);
    // A ROM the index does not place, or places wrongly, may still be in the folder.
    if (!images && recheck_bios_index())
      images = archive::resolve_bios(definition, bios_index(), folders.bios, logger, launcher_bios_limits);
    if (!images) return fail(LaunchErrorKind::bios_unresolved, std::move(images.error()));
    rom_images = std::move(*images);
  }

  std::optional<Content> initial_content;
  if (setup.content_path) {
    const auto machine_extensions = media_extensions(definition, "");
    auto loaded = load_content_file(containers, *setup.content_path, machine_extensions);
    if (!loaded) return std::unexpected(to_launch_error(std::move(loaded.error())));
    // A container's lone file is taken whatever its name, for names no machine knows; one
    // that is another machine's medium is not this machine's.
    const auto known = [](const std::vector<std::string>& list, std::string_view name) {
      return std::find(list.begin(), list.end(), lowercase_extension(name)) != list.end();
    };
    // Nor is a text that comes with a game (a read-me, a file description) any machine's.
    static const std::vector<std::string> texts = {"txt", "nfo", "diz", "md"};
    // A container whose loaded file is "leame.txt" is refused here, unless the machine itself
    // takes txt, while a "juego.xyz" whose extension is in none of the lists goes through. A file
    // outside a container skips this test.
    if (containers.is_container(loaded->path) && !known(machine_extensions, loaded->name) &&
        (known(extensions, loaded->name) || known(texts, loaded->name))) {
      return std::unexpected(to_launch_error(nothing_for_machine(loaded->path)));
    }
    if (!setup.content_list) {
      const auto kind_extensions = same_kind_extensions(definition, loaded->name);
      if (auto members = list_archive_members(containers, *setup.content_path, kind_extensions)) {
        // The first member listed replaces what was loaded, so the run starts on the entry at the
        // front of content_list.
        auto first = load_archive_member(containers, members->entries.front(), machine_extensions);
        if (!first) return std::unexpected(to_launch_error(std::move(first.error())));
        loaded = std::move(first);
        setup.content_list = std::move(*members);
      }
    }
    // The first read took whichever file of a container any machine knows; this machine
    // may start another member. The game layer and the options keyed to a CRC-32 follow
    // the bytes that actually run.
    const std::uint32_t crc = crc32_of(loaded->bytes);
    // Equal bytes keep the document already computed. Otherwise the order matters: the CRC-32
    // selects the game layer, and the document is built from both. The machine stays as chosen,
    // even if the new game layer names another.
    if (crc != setup.content_crc32) {
      setup.content_crc32 = crc;
      game = game_layer(crc);
      document = effective_document();
      if (!document) return std::unexpected(std::move(document.error()));
    }
    initial_content = std::move(*loaded);
  }

  SessionConfig& session = setup.config;
  // Both pointers address elements of the launcher's own lists, so those elements must not be
  // moved or removed while a session uses them.
  session.core = &*core;
  session.definition = &definition;
  session.document = std::move(*document);
  session.logger = logger;
  session.bios_folder = folders.bios;
  session.saves_folder = folders.saves / cli::utf8_to_wide(definition.id);
  session.states_folder = folders.states / cli::utf8_to_wide(definition.id);
  session.rom_images = std::move(rom_images);
  session.initial_content = std::move(initial_content);
  return setup;
}

}  // namespace plena

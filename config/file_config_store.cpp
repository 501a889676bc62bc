/*
 * Turns a target (global, system or game) into a path, and loads, saves or removes the JSON
 * document kept there. Loading and saving go through the same reader, which bounds size and
 * nesting before parsing and accepts only an object of schema version 1. Loading falls back to
 * defaults and logs each distinct complaint once, while saving reports its failures to the caller.
 * The set of warnings already given is the one piece of state that changes between calls, and it
 * has its own mutex; nothing here locks the files themselves.
 */
#include "config/file_config_store.hpp"

#include <system_error>

#include <fmt/format.h>

#include "config/config_messages.hpp"
#include "util/file_io.hpp"
#include "util/json_depth.hpp"
#include "util/json_syntax.hpp"
#include "util/path_text.hpp"

namespace plena::config {

namespace {

constexpr int schema_version = 1;

// The id becomes a folder name, so only lowercase letters, digits and hyphens pass: "zx81" does,
// while "", "../x" and "ZX81" do not.
bool valid_machine_id(std::string_view id) {
  if (id.empty()) return false;
  for (const char c : id) {
    const bool allowed = c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
    if (!allowed) return false;
  }
  return true;
}

// Only an integer 1 counts: 1.0, true and "1" are refused. The unsigned test comes first because
// is_number_integer also holds for unsigned values, and a huge one must not be read as signed.
bool is_schema_one(const nlohmann::json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>() == schema_version;
  if (value.is_number_integer()) return value.get<std::int64_t>() == schema_version;
  return false;
}

// Takes `key` from the document when it has the wanted JSON type; a member of another
// type is reported and left at its default.
template <typename Check, typename Take, typename Warn>
void take_member(const nlohmann::json& document, std::string_view key, Check has_type, Take take, const Warn& warn,
                 std::string_view word, const std::filesystem::path& path) {
  const auto found = document.find(key);
  if (found == document.end()) return;
  if (!has_type(*found)) {
    warn(fmt::format(msg::config_member_type, word, key, path_message_text(path)));
    return;
  }
  take(*found);
}

// The replace handler writes U+FFFD for invalid UTF-8; the default handler would throw in the
// middle of a save.
std::string layer_text(const nlohmann::json& document) {
  std::string text = document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  text += '\n';
  return text;
}

}  // namespace

std::optional<nlohmann::json> read_config_file(const std::filesystem::path& path, std::string& error,
                                               bool* unreadable) {
  error.clear();
  if (unreadable != nullptr) *unreadable = false;
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || status.type() == std::filesystem::file_type::not_found) return std::nullopt;

  auto bytes = read_file(path, config_file_limit);
  if (!bytes) {
    error = file_error_text(bytes.error());
    if (unreadable != nullptr) *unreadable = bytes.error().kind == FileErrorKind::unreadable;
    return std::nullopt;
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (!json_depth_within(text)) {
    error = json_too_deep_text();
    return std::nullopt;
  }
  // With exceptions off, malformed text gives a discarded value, which is not an object either, so
  // the one test below catches both bad syntax and valid JSON such as [1].
  auto document = nlohmann::json::parse(text, nullptr, false, false);
  if (!document.is_object()) {
    error = placed_json_fault(msg::config_json_invalid, text);
    return std::nullopt;
  }
  const auto version = document.find("schema_version");
  if (version == document.end() || !is_schema_one(*version)) {
    error = fmt::format(msg::config_schema_unsupported, schema_version);
    return std::nullopt;
  }
  return document;
}

FileConfigStore::FileConfigStore(std::filesystem::path config_dir, Logger logger)
    : config_dir_(std::move(config_dir)), logger_(std::move(logger)) {}

// Keyed by the whole text, so the same file with a different fault is told again. The lock covers
// only the set, not the logging, and the text goes in as an argument because it may contain
// braces.
void FileConfigStore::warn_once(std::string text) const {
  {
    const std::lock_guard lock(warned_mutex_);
    if (!warned_.insert(text).second) return;
  }
  logger_.warn("{}", text);
}

// An empty path means the target names no file, and callers must test for it before touching the
// disk. A checksum of 0x1a2b gives "games/00001a2b.json".
std::filesystem::path FileConfigStore::file_path(const ConfigTarget& target) const {
  switch (target.scope) {
    case ConfigScope::global: return config_dir_ / "global.json";
    case ConfigScope::system:
      if (!valid_machine_id(target.machine_id)) return {};
      return config_dir_ / target.machine_id / "system.json";
    case ConfigScope::game:
      if (!target.content_crc32) return {};
      return config_dir_ / "games" / fmt::format("{:08x}.json", *target.content_crc32);
  }
  return {};
}

ConfigLayer FileConfigStore::load(const ConfigTarget& target) const {
  ConfigLayer layer;
  const auto path = file_path(target);
  if (path.empty()) return layer;

  std::string error;
  const auto document = read_config_file(path, error);
  const auto word = config_scope_word(target.scope);
  if (!document) {
    if (!error.empty()) warn_once(fmt::format(msg::config_layer_ignored, word, path_message_text(path), error));
    return layer;
  }

  const auto is_string = [](const nlohmann::json& v) { return v.is_string(); };
  const auto is_object = [](const nlohmann::json& v) { return v.is_object(); };
  const auto is_array = [](const nlohmann::json& v) { return v.is_array(); };
  const auto member = [&](std::string_view key, auto check, auto take) {
    take_member(
        *document, key, check, take, [this](std::string text) { warn_once(std::move(text)); }, word, path);
  };
  member("machine", is_string, [&](const nlohmann::json& v) { layer.machine = v.get<std::string>(); });
  member("options", is_object, [&](const nlohmann::json& v) { layer.options = v; });
  member("name", is_string, [&](const nlohmann::json& v) { layer.name = v.get<std::string>(); });
  member("recent", is_array, [&](const nlohmann::json& v) {
    for (const auto& entry : v) {
      // Entries that are not strings are skipped without using up a place: of ten entries whose
      // third is a number, the first two and the fourth to ninth are kept.
      if (layer.recent.size() >= 8) break;
      if (entry.is_string()) layer.recent.push_back(entry.get<std::string>());
    }
  });
  member("ui", is_object, [&](const nlohmann::json& v) { layer.ui = v; });
  member("cheats", is_array, [&](const nlohmann::json& v) { layer.cheats = v; });
  member("input", is_object, [&](const nlohmann::json& v) { layer.input = v; });
  member("sound", is_object, [&](const nlohmann::json& v) { layer.sound = v; });
  return layer;
}

std::expected<void, ConfigSaveError> FileConfigStore::save(const ConfigTarget& target, const nlohmann::json& patch) {
  const auto path = file_path(target);
  if (path.empty()) return std::unexpected(ConfigSaveError{{}, std::string(msg::config_target_invalid)});
  // Merging a patch that is not an object would replace the whole document, so it is refused
  // before the file is read.
  if (!patch.is_object()) return std::unexpected(ConfigSaveError{path, std::string(msg::config_patch_not_object)});

  std::string error;
  bool unreadable = false;
  auto document = read_config_file(path, error, &unreadable);
  // A file that could not be read at all (another program holds it without sharing it)
  // may be a good one: it is neither set aside nor written over, and the setting is told
  // as not saved, with the system's reason.
  if (!document && unreadable) {
    // Opened again only to learn the system's reason. If the file opens by now, the first error is
    // returned instead, and still nothing is written.
    const std::error_code held = open_for_reading(path);
    if (!held) return std::unexpected(ConfigSaveError{path, error});
    FileError refused = make_file_error(FileErrorKind::unwritable, path, msg::config_not_written);
    refused.reason = system_reason_text(held);
    return std::unexpected(ConfigSaveError{path, file_error_text(refused)});
  }
  if (!document) {
    if (!error.empty()) {
      // The file is there but is no layer we can merge into: keep its bytes beside it
      // rather than replace them with the patch alone.
      // Under a name of its own: an earlier bad file set aside is the user's too.
      const auto backup = set_file_aside(path);
      if (!backup) {
        return std::unexpected(ConfigSaveError{path, fmt::format(msg::config_set_aside_failed, path_message_text(path),
                                                                 system_reason_text(backup.error()))});
      }
      logger_.warn(msg::config_set_aside, config_scope_word(target.scope), path_message_text(path), error,
                   path_message_text(*backup));
    }
    // Reached when there was no file or the bad one has been moved away; the patch then builds the
    // layer from nothing.
    document = nlohmann::json::object();
  }
  // A null in the patch deletes that member and nested objects merge: {"ui":{"a":1,"b":2}} patched
  // with {"ui":{"a":null}} leaves {"ui":{"b":2}}. The version is set afterwards so that no patch
  // can change or drop it.
  document->merge_patch(patch);
  (*document)["schema_version"] = schema_version;

  if (auto written = write_file(path, layer_text(*document)); !written) {
    return std::unexpected(ConfigSaveError{path, file_error_text(written.error())});
  }
  return {};
}

std::expected<void, ConfigSaveError> FileConfigStore::remove(const ConfigTarget& target) {
  const auto path = file_path(target);
  if (path.empty()) return std::unexpected(ConfigSaveError{{}, std::string(msg::config_target_invalid)});
  std::error_code ec;
  // Removing a file that does not exist sets no error, so it counts as success.
  std::filesystem::remove(path, ec);
  if (ec) return std::unexpected(ConfigSaveError{path, ec.message()});
  return {};
}

}  // namespace plena::config

#include "session/working_copies.hpp"

#include <span>
#include <system_error>

#include <fmt/format.h>

#include "session/media_messages.hpp"
#include "util/crc32.hpp"
#include "util/file_name.hpp"
#include "util/path_text.hpp"

namespace plena {

namespace fs = std::filesystem;

namespace {
constexpr uint64_t working_copy_read_limit = 0x20000000;
// Room beside a copy's name for what goes with it: ".lock", the save memory's extension
// in place of a shorter one, and ".bak1000" when a save memory is set aside.
constexpr std::size_t working_copy_name_limit = max_file_name_length - 16;

// Wide form of a UTF-8 name; text that is not UTF-8 has none.
std::optional<fs::path> wide(std::string_view text) {
  try {
    return cli::utf8_to_wide(text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool lexically_same(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  fs::path abs_a = fs::absolute(a, ec);
  if (ec) abs_a = a;
  fs::path abs_b = fs::absolute(b, ec);
  if (ec) abs_b = b;
  return abs_a.lexically_normal() == abs_b.lexically_normal();
}

// "{stem} [{crc:08x}]{.extension}" from one file name; an escaped one has its CRC in braces.
std::string copy_name_of(std::string_view last, bool escaped, uint32_t crc, uint32_t copy_number) {
  const auto dot = last.rfind('.');
  const bool has_extension = dot != std::string_view::npos && dot != 0;
  const std::string_view stem = has_extension ? last.substr(0, dot) : last;
  const std::string_view extension = has_extension ? last.substr(dot) : std::string_view();
  const std::string check = escaped ? fmt::format("{{{:08x}}}", crc) : fmt::format("[{:08x}]", crc);
  const std::string added = copy_number <= 1 ? " " + check : fmt::format(" {} ({})", check, copy_number);
  return fitted_file_name(stem, added + std::string(extension), working_copy_name_limit);
}

}  // namespace

std::string working_copy_file_name(std::string_view medium_name, uint32_t crc, uint32_t copy_number) {
  return copy_name_of(last_path_component(medium_name), false, crc, copy_number);
}

std::string loose_copy_file_name(const fs::path& file_name, uint32_t crc, uint32_t copy_number) {
  const EscapedFileName name = escaped_file_name(file_name);
  return copy_name_of(name.text, name.escaped, crc, copy_number);
}

fs::path sav_path_of(const fs::path& copy) {
  fs::path out = copy;
  out.replace_extension(".sav");
  return out;
}

bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) {
    const bool same = fs::equivalent(a, b, ec);
    if (!ec) return same;
  }
  return lexically_same(a, b);
}

bool is_plain_file(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  return !ec && fs::is_regular_file(status);
}

fs::path lock_path_of(const fs::path& copy) {
  fs::path out = copy;
  out += ".lock";
  return out;
}

WorkingCopies::WorkingCopies(fs::path folder) : folder_(std::move(folder)) {}

namespace {

// A lock that stands for the copy's own while its folder does not exist yet, so that the
// folder is not made for a run that may write nothing: in the system's temporary folder,
// named after the copy's whole path.
fs::path stand_in_lock_path(const fs::path& copy) {
  std::error_code ec;
  fs::path whole = fs::weakly_canonical(fs::absolute(copy, ec), ec);
  if (ec) whole = copy;
  const fs::path temporary = fs::temp_directory_path(ec);
  if (ec) return {};
  const auto& text = whole.native();
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size() * sizeof(text[0]));
  return temporary / "plenumbra-locks" / fmt::format("{:08x}.lock", crc32_of(bytes));
}

}  // namespace

bool WorkingCopies::claim(const fs::path& copy) {
  Locks& held = locks_[copy];
  // A run that began before the folder existed holds the stand-in only: both are asked.
  const fs::path stand_in = stand_in_lock_path(copy);
  if (!held.stand_in.held() && !stand_in.empty() && held.stand_in.try_lock(stand_in) == FileLock::Outcome::busy) {
    if (!held.own.held()) locks_.erase(copy);
    return false;
  }
  std::error_code ec;
  if (!held.own.held() && fs::is_directory(copy.parent_path(), ec) &&
      held.own.try_lock(lock_path_of(copy)) == FileLock::Outcome::busy) {
    if (!held.stand_in.held()) locks_.erase(copy);
    return false;
  }
  // A lock that cannot be had at all does not stop the copy's use.
  return true;
}

bool WorkingCopies::path_recorded(const fs::path& path) const {
  for (const auto& [key, copy] : table_) {
    if (lexically_same(copy, path)) return true;
  }
  return false;
}

std::expected<bool, FileError> WorkingCopies::open_working_copy(Content& content, const std::set<fs::path>& in_use) {
  const Key key{std::nullopt, content.name};
  held_elsewhere_.reset();
  if (!content.path.empty()) {
    // A copy opened again from the saves folder is its own working copy.
    const fs::path file_part = content.path.filename();
    std::optional<std::string> file_name;
    try {
      file_name = path_to_utf8(file_part);
    } catch (const std::exception&) {
    }
    if (file_name && *file_name == content.name && content.path.has_parent_path() &&
        same_file(content.path.parent_path(), folder_) && !in_use.contains(content.path)) {
      if (claim(content.path)) {
        table_[key] = content.path;
        return false;
      }
      held_elsewhere_ = content.path;
    }
  }
  const uint32_t crc = crc32_of(content.bytes);
  // A loose file's copy is named after its own file name.
  const bool loose = loose_content(content);
  fs::path copy;
  for (uint32_t number = 1;; ++number) {
    const auto file_name = wide(loose ? loose_copy_file_name(content.path.filename(), crc, number)
                                      : working_copy_file_name(content.name, crc, number));
    if (!file_name) {
      return std::unexpected(FileError{FileErrorKind::missing, fmt::format(messages::invalid_name, content.name)});
    }
    copy = folder_ / *file_name;
    bool taken = false;
    for (const fs::path& used : in_use) taken = taken || lexically_same(used, copy);
    if (taken) continue;
    if (claim(copy)) break;
    if (!held_elsewhere_) held_elsewhere_ = copy;
  }
  table_[key] = copy;

  std::error_code ec;
  const fs::file_status own = fs::symlink_status(copy, ec);
  if (ec || !fs::exists(own)) return false;
  // A link the user put there keeps the copy elsewhere: the file it names is the copy, read
  // here and written back through it. A folder, a junction, or a link that leads to no
  // file is never followed; the write-back tells why it cannot go there.
  const fs::file_status status = fs::is_symlink(own) ? fs::status(copy, ec) : own;
  if (ec || !fs::is_regular_file(status)) return false;
  auto bytes = read_file(copy, working_copy_read_limit);
  if (!bytes) return std::unexpected(bytes.error());
  content.bytes = std::move(*bytes);
  return true;
}

std::optional<std::string> WorkingCopies::new_medium_name(std::string_view base, std::string_view extension) {
  for (uint64_t number = 1;; ++number) {
    std::string name = fmt::format("{} {}.{}", base, number, extension);
    if (last_path_component(name) != name || name.find(':') != std::string::npos) return std::nullopt;
    const auto file_name = wide(name);
    if (!file_name) return std::nullopt;
    const fs::path candidate = folder_ / *file_name;
    bool taken = path_recorded(candidate);
    for (const auto& [key, copy] : table_) taken = taken || key.name == name;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(candidate, ec);
    if (!ec && fs::exists(status)) taken = true;
    // Another run may have named the same blank medium and not written it yet.
    if (taken || !claim(candidate)) continue;
    table_[Key{std::nullopt, name}] = candidate;
    return name;
  }
}

void WorkingCopies::written(const fs::path& copy) { claim(copy); }

void WorkingCopies::place(uint32_t unit, const std::string& name) {
  const auto opened = table_.find(Key{std::nullopt, name});
  if (opened == table_.end()) return;
  table_[Key{unit, name}] = opened->second;
  table_.erase(opened);
}

void WorkingCopies::drop_opened(const std::string& name) {
  const auto opened = table_.find(Key{std::nullopt, name});
  if (opened == table_.end()) return;
  const fs::path copy = opened->second;
  table_.erase(opened);
  if (!path_recorded(copy)) locks_.erase(copy);
}

std::optional<fs::path> WorkingCopies::copy_of_opened(const std::string& name) const {
  const auto opened = table_.find(Key{std::nullopt, name});
  if (opened == table_.end()) return std::nullopt;
  return opened->second;
}

std::optional<fs::path> WorkingCopies::copy_of(uint32_t unit, const std::string& name) {
  const auto opened = table_.find(Key{std::nullopt, name});
  const auto placed = table_.find(Key{unit, name});
  if (placed != table_.end()) return placed->second;
  if (opened == table_.end()) return std::nullopt;
  fs::path copy = opened->second;
  place(unit, name);
  return copy;
}

std::optional<fs::path> WorkingCopies::save_memory_path(uint32_t unit, const std::string& name) {
  auto copy = copy_of(unit, name);
  if (!copy) return std::nullopt;
  return sav_path_of(*copy);
}

}  // namespace plena

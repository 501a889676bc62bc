/*
 * Carries what the machine writes into files and reports what could not be written. Media are
 * opened through a working copy and tied to a unit by content_placed(); write_back_media() then
 * moves the bytes of modified units into pending_writes_, which write_pending() empties into the
 * copies. Save memory takes another way: it is compared with the bytes last stored and written
 * when it differs. Notices remember each failure so that a repeated cause is told once, and
 * finish() makes a last attempt before it reports the rest as lost.
 */
#include "session/media_persistence.hpp"

#include "util/file_io.hpp"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "session/linked_files.hpp"
#include "session/media_messages.hpp"
#include "util/file_io.hpp"
#include "util/file_name.hpp"
#include "util/path_text.hpp"

namespace plena {

namespace fs = std::filesystem;

namespace {
// 512 MiB, the bound on reading a linked file or a save-memory file.
constexpr uint64_t save_file_read_limit = 0x20000000;
constexpr uint32_t machine_save_memory_kind = 1;
// The first of a range, one per unit: the save memory of the medium in unit 2 is asked for as 258.
constexpr uint32_t medium_save_memory_kind = 256;
constexpr uint32_t tape_kind = 1;
// A drive that never rests (a program saving in a loop) is still written back after this
// many periodic passes, about a second of machine time; the core hands over the medium
// without the write still under way, so the copy is never caught halfway.
constexpr uint32_t busy_write_back_passes = 5;

bool same_bytes(std::span<const uint8_t> a, std::span<const uint8_t> b) { return std::ranges::equal(a, b); }

void remove_value(std::vector<uint32_t>& list, uint32_t value) { std::erase(list, value); }
}  // namespace

MediaPersistenceSetup media_setup_of(const SessionConfig& config) {
  MediaPersistenceSetup setup;
  setup.saves_folder = config.saves_folder;
  if (config.definition != nullptr) setup.machine_id = config.definition->id;
  // The saves folder is the only fixed place for linked files; resolve_linked_file() puts the
  // folder of the current content before it.
  setup.linked_file_folders = {config.saves_folder};
  setup.new_tape_name = config.new_tape_name;
  setup.new_disk_name = config.new_disk_name;
  return setup;
}

// True only when the cause differs from the one last told, so a write retried on every pass with
// the same error is reported once, and a new error is reported again.
bool MediaPersistence::FailureNotice::failed(const std::string& cause) {
  if (cause == told_) return false;
  told_ = cause;
  return true;
}

// copies_ is built from setup_ and not from the parameter, which has been moved from by then, so
// setup_ has to be declared before copies_.
MediaPersistence::MediaPersistence(MediaPersistenceSetup setup, Logger logger, MediaPersistenceEvents events)
    : setup_(std::move(setup)), logger_(std::move(logger)), events_(std::move(events)), copies_(setup_.saves_folder) {
  // A run killed while it wrote a copy left its temporary beside it; no later write of
  // that copy need ever come to take it away.
  if (!setup_.saves_folder.empty()) remove_dead_temporaries(setup_.saves_folder);
}

void MediaPersistence::report(ErrorKind kind, std::string message) const {
  if (events_.report) events_.report(SessionError{kind, std::move(message), {}});
}

void MediaPersistence::report_lost(std::string message) const {
  if (events_.report)
    events_.report(SessionError{.kind = ErrorKind::internal, .message = std::move(message), .output_lost = true});
}

// Unlike report_lost(), this marks the output as retried: the bytes are still held, here or in the
// machine, and a later pass may store them. The final loss is told by finish() or
// drop_save_memory().
void MediaPersistence::report_unwritten(std::string message) const {
  if (events_.report)
    events_.report(
        SessionError{.kind = ErrorKind::internal, .message = std::move(message), .output_lost = true, .retried = true});
}

// Writes nothing itself. An entry whose last write failed is told as lost here, since its path and
// cause go with it; a caller that wants the latest bytes stored has to run sync_save_memory()
// while the medium is still in its unit.
void MediaPersistence::drop_save_memory(uint32_t unit) {
  const auto entry = save_memory_entries_.find(unit);
  if (entry == save_memory_entries_.end()) return;
  if (const std::string& cause = entry->second.notice.pending(); !cause.empty()) {
    report_lost(fmt::format(messages::lost_at_end, entry->second.medium_name, cause));
  }
  save_memory_entries_.erase(entry);
}

// The unit in `except` is left out because its medium is about to be replaced. With no value the
// comparison matches no unit, so every loaded one is looked at.
std::set<fs::path> MediaPersistence::copies_in_use(std::optional<uint32_t> except, MediaPort& port) {
  std::set<fs::path> out;
  auto units = port.media_list();
  if (!units) return out;
  for (uint32_t u = 0; u < units->size(); ++u) {
    const MediaUnitInfo& m = (*units)[u];
    if (u == except || !m.loaded) continue;
    if (auto copy = copies_.copy_of(u, m.medium_name)) out.insert(*copy);
  }
  return out;
}

bool MediaPersistence::use_working_copy(Content& content, std::optional<uint32_t> unit, MediaPort& port) {
  // Set before the copy is opened, so it changes even when opening fails. resolve_linked_file()
  // searches this path's folder first; content without a path clears it, and then only the fixed
  // folders are searched.
  current_content_path_ = content.path;
  if (!content.path.empty()) original_paths_[content.name] = content.path;
  // Only a medium going into a known unit can meet its twin in another one; one the core
  // places itself usually replaces the medium of the same name.
  std::set<fs::path> in_use;
  if (unit) in_use = copies_in_use(unit, port);
  auto opened = copies_.open_working_copy(content, in_use);
  if (!opened) {
    // Its reason says what keeps it: another program holding it, no permission.
    if (events_.report) {
      events_.report(
          SessionError{.kind = ErrorKind::internal, .message = file_error_text(opened.error()), .file_unusable = true});
    }
    return false;
  }
  if (const auto& held = copies_.copy_held_elsewhere()) {
    if (auto own = copies_.copy_of_opened(content.name)) {
      logger_.warn(messages::copy_held_elsewhere, content.name, path_message_text(*held), path_message_text(*own));
    }
  }
  if (*opened) logger_.info(messages::opened_working_copy, content.name, path_message_text(copies_.folder()));
  return true;
}

// Ties the name to the unit that took it, which later copy_of() lookups by unit and name rely on.
// When the core chose the unit, it is found by name: if units 0 and 1 both hold "a.dsk" and 0
// already has its copy placed, 1 is chosen; if 0 is the only match, it is chosen all the same.
void MediaPersistence::content_placed(const std::string& name, std::optional<uint32_t> unit, MediaPort& port) {
  if (unit) {
    copies_.place(*unit, name);
    return;
  }
  auto units = port.media_list();
  if (!units) return;
  std::optional<uint32_t> chosen;
  for (uint32_t u = 0; u < units->size(); ++u) {
    const MediaUnitInfo& m = (*units)[u];
    if (!m.loaded || m.medium_name != name) continue;
    // A unit that already has a copy under this name holds an older medium of it,
    // unless no other unit can be the one that took the new one.
    if (!copies_.placed(u, name)) {
      chosen = u;
      break;
    }
    if (!chosen) chosen = u;
  }
  if (chosen) copies_.place(*chosen, name);
}

std::optional<std::string> MediaPersistence::new_medium_name(std::string_view base, std::string_view extension) {
  return copies_.new_medium_name(base, extension);
}

std::optional<std::string> MediaPersistence::new_medium_file_name(uint32_t kind, std::string_view extension) {
  // Any kind other than a tape gets the disk name.
  return copies_.new_medium_name(kind == tape_kind ? setup_.new_tape_name : setup_.new_disk_name, extension);
}

std::optional<LinkedFile> MediaPersistence::resolve_linked_file(std::string_view request) {
  // An empty request skips the warning and ends as not found in find_linked_file(), so only a name
  // that was really refused is logged.
  if (!request.empty() && !linked_name_allowed(request)) {
    logger_.warn(messages::linked_file_refused, request);
    return std::nullopt;
  }
  std::vector<fs::path> folders;
  if (!current_content_path_.empty()) folders.push_back(current_content_path_.parent_path());
  folders.insert(folders.end(), setup_.linked_file_folders.begin(), setup_.linked_file_folders.end());
  const auto found = find_linked_file(request, folders);
  if (!found) return std::nullopt;
  auto bytes = read_file(*found, save_file_read_limit);
  if (!bytes) {
    report(ErrorKind::internal, file_error_text(bytes.error()));
    return std::nullopt;
  }
  Content content;
  content.name = last_path_component(request);
  content.bytes = std::move(*bytes);
  content.path = *found;
  // The linked file goes through a working copy like any opened medium. current_content_path_ is
  // left alone, so further requests are still looked for beside the main content and not beside
  // this file.
  auto opened = copies_.open_working_copy(content);
  if (!opened) {
    report(ErrorKind::internal, file_error_text(opened.error()));
    return std::nullopt;
  }
  return LinkedFile{std::move(content.name), std::move(content.bytes)};
}

// A periodic pass is the light one: it leaves save memory alone, passes over units whose save
// already failed and lets a busy drive finish. A pass that is not periodic tries everything again,
// whatever failed before.
void MediaPersistence::write_back_media(MediaPort& port, bool periodic) {
  if (!periodic) sync_save_memory(port);
  if (auto units = port.media_list()) {
    for (uint32_t u = 0; u < units->size(); ++u) {
      const MediaUnitInfo& m = (*units)[u];
      if (!m.modified) {
        busy_passes_.erase(u);
        continue;
      }
      const bool failed_before = std::ranges::find(failed_write_back_, u) != failed_write_back_.end();
      if (periodic && failed_before) continue;
      // On a drive that stays active, passes 1 to 4 only raise the count and the fifth saves. The
      // count goes back to zero after that, or as soon as the unit is found unmodified, so each
      // stretch of writing gets its own wait.
      if (periodic && m.active && ++busy_passes_[u] < busy_write_back_passes) continue;
      busy_passes_.erase(u);
      auto bytes = port.media_save(u);
      const PendingKey unsaved_key{{}, u, m.medium_name};
      if (!bytes) {
        // A medium in a format nothing writes (a ZX81 .p): the machine goes on, and what it
        // wrote is told as lost at the end unless a later save of it lands.
        if (unsaved_media_[unsaved_key].failed(bytes.error().message)) report_unwritten(bytes.error().message);
        if (!failed_before) failed_write_back_.push_back(u);
        continue;
      }
      unsaved_media_.erase(unsaved_key);
      remove_value(failed_write_back_, u);
      // The core may clear its modified flag now; the bytes stay here until written.
      const auto copy = copies_.copy_of(u, m.medium_name);
      // Keyed by the copy's path where there is one, so a newer save of the same medium replaces
      // bytes still waiting instead of queuing behind them, and a waiting write outlives a change
      // of medium in the unit.
      PendingKey key = copy ? PendingKey{*copy, 0, {}} : PendingKey{{}, u, m.medium_name};
      // The new entry starts as not reported, so fresh bytes get an attempt even in a periodic
      // pass after an earlier write to the same copy failed.
      pending_writes_[std::move(key)] = PendingWrite{u, m.medium_name, std::move(*bytes), false, {}};
    }
  }
  // Runs even when the media list could not be had, because bytes taken in an earlier pass may
  // still be waiting.
  write_pending(periodic);
}

// Tries each waiting write once. Success erases the entry; failure keeps its bytes and marks it
// reported, which makes periodic passes skip it until a pass that is not periodic, or newer bytes,
// bring it back.
void MediaPersistence::write_pending(bool periodic) {
  for (auto it = pending_writes_.begin(); it != pending_writes_.end();) {
    PendingWrite& entry = it->second;
    if (periodic && entry.reported) {
      ++it;
      continue;
    }
    std::optional<fs::path> copy;
    if (!it->first.copy.empty()) {
      copy = it->first.copy;
    } else {
      // The medium had no copy when its bytes were taken; it is looked up again because
      // content_placed() may have tied one to the unit since.
      copy = copies_.copy_of(entry.unit, entry.name);
    }
    std::string error;
    if (!copy) {
      error = fmt::format(messages::no_working_copy, entry.name);
    } else if (auto refused = refuse_link_to_no_file(*copy); !refused) {
      // A link to no file is never followed from the saves folder (see open_working_copy).
      error = file_error_text(refused.error());
    } else if (auto written = write_file(*copy, entry.bytes); !written) {
      error = file_error_text(written.error());
    }
    if (error.empty()) {
      copies_.written(*copy);
      // A drive saving in a loop is written back every second or so: the line once, and
      // again when the copy could be written after all.
      const bool recovered = write_notices_[it->first].succeeded();
      const bool first = told_copies_.insert(*copy).second;
      logger_.log(recovered || first ? LogLevel::info : LogLevel::debug, messages::written_back, entry.name,
                  path_message_text(*copy));
      if (events_.written_back) events_.written_back(entry.unit, *copy);
      it = pending_writes_.erase(it);
      continue;
    }
    if (write_notices_[it->first].failed(error)) report_unwritten(error);
    entry.reported = true;
    // Kept for finish(), which gives it as the cause if the entry is never written.
    entry.last_error = std::move(error);
    ++it;
  }
}

// The order matters: the first two calls try to store media, save memory and machine memory, and
// only then is what remains told as lost. Each entry still pending has just failed, so its
// last_error is filled in. The lists are emptied as they are told, so nothing in them is reported
// twice.
void MediaPersistence::finish(MediaPort& port) {
  write_back_media(port, false);
  autosave_sram(port);
  for (auto& [key, entry] : pending_writes_) {
    report_lost(fmt::format(messages::lost_at_end, entry.name, entry.last_error));
  }
  pending_writes_.clear();
  for (const auto& [key, notice] : unsaved_media_) {
    // The core's text names the medium first, as the line already does.
    std::string_view cause = notice.pending();
    if (const std::string named = key.name + ": "; cause.starts_with(named)) cause.remove_prefix(named.size());
    report_lost(fmt::format(messages::lost_at_end, key.name, cause));
  }
  unsaved_media_.clear();
  while (!save_memory_entries_.empty()) drop_save_memory(save_memory_entries_.begin()->first);
  if (const std::string& cause = machine_save_notice_.pending(); !cause.empty()) {
    report_lost(fmt::format(messages::lost_at_end, setup_.machine_id, cause));
  }
}

bool MediaPersistence::write_back_due(const std::vector<MediaUnitInfo>& units) const {
  // A busy unit counts too: its passes are what bound how long its writes wait.
  for (const MediaUnitInfo& m : units) {
    if (m.modified) return true;
  }
  // Writes that already failed and were reported do not make a pass due, since a periodic pass
  // would skip them anyway.
  return has_unreported_writes();
}

bool MediaPersistence::has_unreported_writes() const {
  return std::ranges::any_of(pending_writes_, [](const auto& item) { return !item.second.reported; });
}

void install_media_services(HostContext& context, MediaPersistence& media) {
  // Both callbacks hold `media` by reference, so it has to outlive every use of the context.
  context.resolve_linked_file = [&media](std::string_view name) { return media.resolve_linked_file(name); };
  context.new_medium_file_name = [&media](plena_media_kind kind, std::string_view extension) {
    return media.new_medium_file_name(kind, extension);
  };
}

// False means the file is still in its place. The callers turn that into a blocked state, which
// keeps later saves from writing over it.
bool MediaPersistence::set_aside(const fs::path& path) {
  if (const auto target = set_file_aside(path)) {
    logger_.warn(messages::set_aside, path_message_text(path), path_message_text(*target));
    return true;
  }
  report_lost(fmt::format(messages::set_aside_failed, path_message_text(path)));
  return false;
}

// Fills the view only when the sizes match exactly: a file of 8192 bytes for a view of 32768 is
// moved aside and the memory stays as it was. Only `blocked` forbids writing to the path
// afterwards; `absent` and `set_aside` leave it free for a new file.
MediaPersistence::SaveFileRead MediaPersistence::read_save_file(const fs::path& path, std::span<uint8_t> view) {
  auto bytes = read_file(path, save_file_read_limit);
  if (bytes && bytes->size() == view.size()) {
    std::ranges::copy(*bytes, view.begin());
    return SaveFileRead::loaded;
  }
  if (bytes) {
    logger_.warn(messages::save_memory_size, path_message_text(path), bytes->size(), view.size());
  } else if (bytes.error().kind == FileErrorKind::missing) {
    // A folder in the file's place is not read; writing over it fails and is reported.
    return SaveFileRead::absent;
  } else {
    report(ErrorKind::internal, file_error_text(bytes.error()));
  }
  // A file that cannot be used may still be the user's only copy of a save.
  return set_aside(path) ? SaveFileRead::set_aside : SaveFileRead::blocked;
}

// The first sync that sees a medium loads its file into the machine's memory, and later ones write
// the memory out when it has changed. That first sync therefore has to come before the machine
// uses the memory, or a file of the right size replaces what it wrote.
void MediaPersistence::sync_save_memory(MediaPort& port) {
  auto units = port.media_list();
  if (!units) return;
  for (uint32_t u = 0; u < units->size(); ++u) {
    const MediaUnitInfo& m = (*units)[u];
    std::span<uint8_t> view;
    if (m.loaded) {
      if (auto got = port.memory(medium_save_memory_kind + u)) view = *got;
    }
    if (!m.loaded || view.empty() || view.data() == nullptr) {
      drop_save_memory(u);
      continue;
    }
    auto entry = save_memory_entries_.find(u);
    // Another medium went into the unit without forget_unit(). The memory now belongs to the new
    // one and must not reach the old one's file, so the entry is dropped and a fresh one is made
    // below.
    if (entry != save_memory_entries_.end() && entry->second.medium_name != m.medium_name) {
      drop_save_memory(u);
      entry = save_memory_entries_.end();
    }
    if (entry == save_memory_entries_.end()) {
      const auto sav = copies_.save_memory_path(u, m.medium_name);
      if (!sav) {
        save_memory_entries_.erase(u);
        continue;
      }
      const SaveFileRead read = read_save_file(*sav, view);
      // The baseline is taken after the read, so bytes just loaded are not written straight back,
      // and with no file yet none is created until the machine changes the memory.
      save_memory_entries_[u] = SaveMemoryEntry{
          m.medium_name, *sav, std::vector<uint8_t>(view.begin(), view.end()), {}, read == SaveFileRead::blocked};
      continue;
    }
    SaveMemoryEntry& known = entry->second;
    if (known.blocked || same_bytes(view, known.last_bytes)) continue;
    if (auto written = write_file(known.sav_path, view); written) {
      // Moved forward only after a successful write; after a failure the memory still differs from
      // it, so the next sync tries again.
      known.last_bytes.assign(view.begin(), view.end());
      if (known.notice.succeeded())
        logger_.info(messages::written_back, m.medium_name, path_message_text(known.sav_path));
    } else if (const std::string error = file_error_text(written.error()); known.notice.failed(error)) {
      report_unwritten(error);
    }
  }
}

fs::path MediaPersistence::sram_path() const {
  try {
    // If the conversion of the id throws, the path is built from the narrow string instead, so the
    // caller still gets a name to read or write.
    return setup_.saves_folder / cli::utf8_to_wide(setup_.machine_id + ".sram");
  } catch (const std::exception&) {
    return setup_.saves_folder / fs::path(setup_.machine_id + ".sram");
  }
}

// Has to run before the machine does: it puts the stored bytes into memory and takes the baseline
// that autosave_sram() compares with. A file that could be neither used nor moved aside turns
// autosaving off through machine_save_blocked_.
void MediaPersistence::load_machine_save_memory(MediaPort& port) {
  auto view = port.memory(machine_save_memory_kind);
  if (!view || view->data() == nullptr) return;
  const SaveFileRead read = read_save_file(sram_path(), *view);
  machine_save_memory_.assign(view->begin(), view->end());
  machine_save_blocked_ = read == SaveFileRead::blocked;
}

void MediaPersistence::autosave_sram(MediaPort& port) {
  auto view = port.memory(machine_save_memory_kind);
  if (!view || view->data() == nullptr) return;
  // Unchanged memory costs no write. The baseline only moves on success, so a failed save is tried
  // again at the next call.
  if (machine_save_blocked_ || same_bytes(*view, machine_save_memory_)) return;
  if (auto written = write_file(sram_path(), *view); written) {
    machine_save_memory_.assign(view->begin(), view->end());
    if (machine_save_notice_.succeeded()) {
      logger_.info(messages::written_back, setup_.machine_id, path_message_text(sram_path()));
    }
  } else if (const std::string error = file_error_text(written.error()); machine_save_notice_.failed(error)) {
    report_unwritten(error);
  }
}

// Drops what is known by unit number, since those numbers are about to mean other media.
// pending_writes_ and unsaved_media_ stay: they hold output not stored yet, which finish() must
// still write or report.
void MediaPersistence::forget_all_units() {
  failed_write_back_.clear();
  busy_passes_.clear();
  while (!save_memory_entries_.empty()) drop_save_memory(save_memory_entries_.begin()->first);
}

void MediaPersistence::forget_unit(uint32_t unit) {
  remove_value(failed_write_back_, unit);
  drop_save_memory(unit);
}

// Lets periodic passes try to save the unit again; after a failed save they skip it until this,
// forget_unit() or a successful full pass.
void MediaPersistence::retry_unit(uint32_t unit) { remove_value(failed_write_back_, unit); }

// Remembered by the copy's path and not by unit, so the protection follows the medium when it is
// put into another drive. A unit that is empty, out of range or without a copy changes nothing.
void MediaPersistence::remember_protection(uint32_t unit, bool protect, MediaPort& port) {
  auto units = port.media_list();
  if (!units || unit >= units->size() || !(*units)[unit].loaded) return;
  const auto copy = copies_.copy_of(unit, (*units)[unit].medium_name);
  if (!copy) return;
  if (protect) {
    protected_copies_.insert(*copy);
  } else {
    protected_copies_.erase(*copy);
  }
}

// Lists the units where the remembered protection is not in force: loaded, with a protected copy,
// but reported by the core as writable. Units already protected are left out, so the list empties
// once it has been applied.
std::vector<uint32_t> MediaPersistence::protected_units(MediaPort& port) {
  std::vector<uint32_t> out;
  if (protected_copies_.empty()) return out;
  auto units = port.media_list();
  if (!units) return out;
  for (uint32_t u = 0; u < units->size(); ++u) {
    const MediaUnitInfo& m = (*units)[u];
    if (!m.loaded || m.write_protected) continue;
    const auto copy = copies_.copy_of(u, m.medium_name);
    if (copy && protected_copies_.contains(*copy)) out.push_back(u);
  }
  return out;
}

// Looked up by name alone, so of two files with the same name from different folders the one
// opened last through use_working_copy() is returned. Content without a path, and linked files,
// add nothing here.
std::optional<fs::path> MediaPersistence::original_path(const std::string& name) const {
  const auto it = original_paths_.find(name);
  if (it == original_paths_.end()) return std::nullopt;
  return it->second;
}

}  // namespace plena

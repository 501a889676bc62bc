#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "defs/content_file.hpp"
#include "session/host_context.hpp"
#include "session/linked_file.hpp"
#include "session/media_messages.hpp"
#include "session/media_port.hpp"
#include "session/session_config.hpp"
#include "session/session_error.hpp"
#include "session/working_copies.hpp"
#include "util/log.hpp"

namespace plena {

struct MediaPersistenceSetup {
  std::filesystem::path saves_folder;  // the machine's own folder inside the user's saves folder
  std::string machine_id;              // names the machine's ".sram" file
  // Searched for linked files after the current content's own folder.
  std::vector<std::filesystem::path> linked_file_folders;
  std::string new_tape_name{messages::default_new_tape_name};
  std::string new_disk_name{messages::default_new_disk_name};
};

// The machine's saves folder, its id and the blank-medium names of a session; linked
// files are also looked for in the saves folder.
MediaPersistenceSetup media_setup_of(const SessionConfig& config);

// How the store reaches the session: errors to report, and a medium whose working copy
// was written (the session posts MediumWrittenBack with the unit and the path).
struct MediaPersistenceEvents {
  std::function<void(SessionError)> report;
  std::function<void(uint32_t unit, const std::filesystem::path& copy)> written_back;
};

// Working copies of the media a machine holds, their write-back, the save memory of the
// media (".sav") and of the machine (".sram"). A medium counts as saved only once its file
// is written: until then its bytes stay pending here.
class MediaPersistence {
 public:
  MediaPersistence(MediaPersistenceSetup setup, Logger logger, MediaPersistenceEvents events);

  // Opens the content's working copy (which may replace its bytes). `unit` is where it
  // goes, none when the core chooses. False: it cannot be used, and why was reported.
  bool use_working_copy(Content& content, std::optional<uint32_t> unit, MediaPort& port);
  // After the core took the content opened last: binds its copy to the unit holding it.
  void content_placed(const std::string& name, std::optional<uint32_t> unit, MediaPort& port);

  std::optional<std::string> new_medium_name(std::string_view base, std::string_view extension);
  // Host request 11: the base name by medium kind (tape, anything else).
  std::optional<std::string> new_medium_file_name(uint32_t kind, std::string_view extension);
  // Host request 10.
  std::optional<LinkedFile> resolve_linked_file(std::string_view request);

  void write_back_media(MediaPort& port, bool periodic);
  void sync_save_memory(MediaPort& port);
  void load_machine_save_memory(MediaPort& port);
  void autosave_sram(MediaPort& port);
  // End of the session: everything written back; what still cannot be written is
  // reported by name, never dropped in silence.
  void finish(MediaPort& port);

  // Whether the periodic write-back has work: a modified unit (at rest, or busy and
  // waiting its turn) or an unreported pending write.
  bool write_back_due(const std::vector<MediaUnitInfo>& units) const;

  // LoadContent: the machine's media all change.
  // The core refused the content last opened under `name`: no copy stays held for it.
  void content_refused(const std::string& name) { copies_.drop_opened(name); }
  void forget_all_units();
  // MediaInsert: the unit's save memory starts afresh with the new medium.
  void forget_unit(uint32_t unit);
  // MediaEject, NewMedium: the unit's failed write-back is tried again.
  void retry_unit(uint32_t unit);

  // The protection a person sets belongs to the disk, not to the drive: it is kept by the
  // disk's working copy for the run and given back whenever that disk goes in again.
  void remember_protection(uint32_t unit, bool protect, MediaPort& port);
  // The units holding a disk the person protected.
  std::vector<uint32_t> protected_units(MediaPort& port);

  std::filesystem::path sram_path() const;
  const std::filesystem::path& current_content_path() const { return current_content_path_; }
  std::optional<std::filesystem::path> original_path(const std::string& name) const;
  WorkingCopies& working_copies() { return copies_; }
  bool has_pending_writes() const { return !pending_writes_.empty(); }
  bool has_unreported_writes() const;

 private:
  struct PendingKey {
    std::filesystem::path copy;  // empty when the medium has no working copy
    uint32_t unit = 0;
    std::string name;
    auto operator<=>(const PendingKey&) const = default;
  };
  struct PendingWrite {
    uint32_t unit = 0;
    std::string name;
    std::vector<uint8_t> bytes;
    bool reported = false;  // these bytes failed to be written; periodic passes leave them
    std::string last_error;
  };
  // A file whose writes keep failing is told about once per cause, not once per
  // attempt, and the first write that succeeds after them is told as well.
  class FailureNotice {
   public:
    // True when this cause is new and is to be told.
    bool failed(const std::string& cause);
    // True when a failure had been told.
    bool succeeded() { return !std::exchange(told_, {}).empty(); }
    // The cause of the last write, when it failed and none has landed since.
    const std::string& pending() const { return told_; }

   private:
    std::string told_;
  };
  struct SaveMemoryEntry {
    std::string medium_name;
    std::filesystem::path sav_path;
    std::vector<uint8_t> last_bytes;
    FailureNotice notice;
    bool blocked = false;  // an unusable file could not be moved aside: never written over
  };
  enum class SaveFileRead { loaded, absent, set_aside, blocked };

  void report(ErrorKind kind, std::string message) const;
  // A file of the run that could not be written.
  void report_lost(std::string message) const;
  // A failed write that a later one may still mend.
  void report_unwritten(std::string message) const;
  // Save memory whose last write failed and that is no longer kept: lost.
  void drop_save_memory(uint32_t unit);
  void write_pending(bool periodic);
  SaveFileRead read_save_file(const std::filesystem::path& path, std::span<uint8_t> view);
  bool set_aside(const std::filesystem::path& path);
  std::set<std::filesystem::path> copies_in_use(std::optional<uint32_t> except, MediaPort& port);

  MediaPersistenceSetup setup_;
  Logger logger_;
  MediaPersistenceEvents events_;
  WorkingCopies copies_;
  std::filesystem::path current_content_path_;
  std::map<std::string, std::filesystem::path> original_paths_;
  std::vector<uint32_t> failed_write_back_;
  // Periodic passes each busy, modified unit has waited.
  std::map<uint32_t, uint32_t> busy_passes_;
  std::map<PendingKey, PendingWrite> pending_writes_;
  // Outlive their pending entries: a new write of the same copy fails for the same cause.
  std::map<PendingKey, FailureNotice> write_notices_;
  // The media the core could not hand over as a file, by unit and name, with why.
  std::map<PendingKey, FailureNotice> unsaved_media_;
  // The copies whose write-back has been logged at level info once this run.
  std::set<std::filesystem::path> told_copies_;
  std::set<std::filesystem::path> protected_copies_;
  std::map<uint32_t, SaveMemoryEntry> save_memory_entries_;
  std::vector<uint8_t> machine_save_memory_;
  FailureNotice machine_save_notice_;
  bool machine_save_blocked_ = false;
};

// Host requests 10 and 11 answered by the store, for as long as it lives.
void install_media_services(HostContext& context, MediaPersistence& media);

}  // namespace plena

#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "defs/machine_definition.hpp"
#include "frontend/content_run.hpp"
#include "frontend/window_services.hpp"
#include "frontend/window_settings.hpp"
#include "session/emulation_session.hpp"
#include "session/launcher.hpp"

namespace plena::frontend {

// What the title and the status bar name: the content that runs or, with none, the first
// medium in a drive (a new tape or disk, one put in from the Media menu).
std::string shown_content_name(const RunInfo& run, const EmulationSession* session);

// A disk drive's name in the interface's language: the machine's own name for it, else its
// letter.
std::string drive_name(const MachineDefinition* definition, std::uint64_t ordinal);

// What the core running `definition` says of the machine; an empty object when none does.
nlohmann::json core_machine_info(const Launcher& launcher, const MachineDefinition* definition);

// The unit an open list's media go to: the one the list was given, else the unit that holds
// the list's current medium (a list opened as content put its first entry there).
std::optional<std::uint32_t> playlist_drive(const RunInfo& run, const std::vector<MediaUnitInfo>& units);

// The machine to offer for a content `refusing` does not take: the one that ran before the
// change when it takes it, else `named` (the machine the core named, as the log says),
// else the launcher's suggestion.
std::string proposed_machine(const Launcher& launcher, const std::filesystem::path& content,
                             const MachineDefinition& refusing, const MachineDefinition* previous, std::string named);

// The machine's tape drive, disk drives and cartridge slots as the window orders them:
// what goes in and out, a new blank medium, a disk's side and protection, a copy saved
// elsewhere and the steps through an open list. Drives are named by their position among
// the units of their kind; an order for a unit the machine lacks does nothing.
class MediaDrives {
 public:
  MediaDrives(WindowServices& services, ContentRun& content_run, WindowSettings& settings)
      : services_(services), content_run_(content_run), settings_(settings) {}
  MediaDrives(const MediaDrives&) = delete;
  MediaDrives& operator=(const MediaDrives&) = delete;

  // The blank media the running machine can make, from its start.
  void set_blank_formats(std::optional<std::string> tape, std::optional<std::string> disk) {
    blank_tape_format_ = std::move(tape);
    blank_disk_format_ = std::move(disk);
  }
  bool can_create_tape() const noexcept { return blank_tape_format_.has_value(); }
  bool can_create_disk() const noexcept { return blank_disk_format_.has_value(); }

  // The snapshot position of the `ordinal`-th unit of `kind`, in the session's units or in
  // `units`, a snapshot already taken.
  std::optional<std::uint32_t> unit(std::uint32_t kind, std::uint64_t ordinal) const;
  static std::optional<std::uint32_t> unit(const std::vector<MediaUnitInfo>& units, std::uint32_t kind,
                                           std::uint64_t ordinal);
  // The same, after saying the machine has no such unit when it has none.
  std::optional<std::uint32_t> unit_or_refuse(std::uint32_t kind, std::uint64_t ordinal);
  // The file dialog for a medium to put into the unit, or to save its copy under.
  void ask_insert(std::uint32_t kind, std::uint64_t ordinal);
  void ask_save_as(std::uint32_t kind, std::uint64_t ordinal);
  // The picked file into the `ordinal`-th unit of `kind`, or why not.
  void insert_file(const std::filesystem::path& path, std::uint32_t kind, std::uint64_t ordinal);
  // The medium of snapshot unit `unit` saved as the picked file.
  void save_as(const std::filesystem::path& path, std::uint64_t unit);
  void eject(std::uint32_t kind, std::uint64_t ordinal);
  void new_blank(std::uint32_t kind, std::uint64_t ordinal);
  void flip_disk(std::uint64_t ordinal);
  void toggle_write_protect(std::uint64_t ordinal);
  // A tape order; true when it was sent.
  bool control(std::uint32_t unit, std::uint32_t order);
  void seek(std::uint32_t unit, std::uint32_t block);
  // The list's next or previous entry, and one entry picked from it.
  void step_list(std::int32_t step);
  void insert_list_entry(std::uint64_t entry);

 private:
  void status_if_sent(bool sent, std::string text);

  WindowServices& services_;
  ContentRun& content_run_;
  WindowSettings& settings_;
  std::optional<std::string> blank_tape_format_;
  std::optional<std::string> blank_disk_format_;
};

}  // namespace plena::frontend

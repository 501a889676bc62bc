/*
 * Turns the window's media requests into commands posted through WindowServices, and words the
 * outcome for the status bar or an error box. Requests name a unit by kind and ordinal; unit()
 * translates that into a position in the media snapshot, which is the index the commands carry.
 * The current RunInfo is the shared state: insert_list_entry records the list's entry, medium name
 * and drive there, eject marks the content as ejected, and the free functions read it to name what
 * runs. Those functions also name drives and pick the machine to propose when one refuses a
 * content.
 */
#include "frontend/media_drives.hpp"

#include <algorithm>

#include "defs/definition_catalogue.hpp"
#include "defs/display_name.hpp"
#include "defs/media_kinds.hpp"
#include "defs/ui_language.hpp"
#include "frontend/host_input.hpp"
#include "session/archive_containers.hpp"
#include "session/core_host.hpp"
#include "util/file_name.hpp"
#include "util/path_text.hpp"

namespace plena::frontend {

std::optional<std::uint32_t> playlist_drive(const RunInfo& run, const std::vector<MediaUnitInfo>& units) {
  // Leaving early on an empty name keeps it from matching a loaded medium that has no name either.
  if (run.playlist_unit || run.playlist_name.empty()) return run.playlist_unit;
  for (std::size_t i = 0; i < units.size(); ++i) {
    // With two drives holding media of the same name, the lower position wins.
    if (units[i].loaded != 0 && units[i].medium_name == run.playlist_name) return static_cast<std::uint32_t>(i);
  }
  return std::nullopt;
}

std::string shown_content_name(const RunInfo& run, const EmulationSession* session) {
  // A list's medium changes under the same content: the title follows the one put in.
  if (run.playlist && !run.playlist_name.empty()) return last_path_component(run.playlist_name);
  const std::string& content = run.content_name;
  // Without a session there is no snapshot to search, so even an empty name goes back as it is.
  if (!content.empty() || !session) return content;
  for (const MediaUnitInfo& unit : session->media_snapshot()) {
    if (unit.loaded != 0 && !unit.medium_name.empty()) return last_path_component(unit.medium_name);
  }
  return {};
}

std::string drive_name(const MachineDefinition* definition, std::uint64_t ordinal) {
  std::string name;
  // The null test and the range test must come before the indexing. An ordinal past the machine's
  // list and a drive with an empty name both fall back to the letter.
  if (definition && ordinal < definition->disk_drives.size() && !definition->disk_drives[ordinal].empty()) {
    name = definition->disk_drives[ordinal];
  } else {
    // Ordinal 0 gives A and 1 gives B. The cap at 25 keeps larger values inside the alphabet: 30
    // gives Z.
    name = std::string(1, static_cast<char>('A' + std::min<std::uint64_t>(ordinal, 25)));
  }
  return format_text(current_ui_text(UiText::drive_number), name);
}

nlohmann::json core_machine_info(const Launcher& launcher, const MachineDefinition* definition) {
  if (!definition) return nlohmann::json::object();
  for (const CoreRecord& core : launcher.cores) {
    if (core.id != definition->core) continue;
    auto info = CoreHost::machine_info(core, *definition);
    // The first core with the right id settles the answer. When its query fails, the caller gets
    // the same empty object as when no core matches.
    return info ? *info : nlohmann::json::object();
  }
  return nlohmann::json::object();
}

std::string proposed_machine(const Launcher& launcher, const std::filesystem::path& content,
                             const MachineDefinition& refusing, const MachineDefinition* previous, std::string named) {
  // This compares addresses: the previous machine is ruled out when it is the very object that
  // refused.
  if (previous && previous != &refusing && launcher.machine_takes(content, *previous)) return previous->id;
  // The core read the file and named its machine: a guess from the file's first bytes
  // would offer another one than the log names (a damaged +3 disk looks like an MSX one).
  if (!named.empty() && named != refusing.id && find_definition(launcher.catalogue.definitions, named)) return named;
  if (auto suggested = launcher.suggest_machine(content, refusing)) return *suggested;
  // Last resort: the name goes back unchecked, so it may be empty, unknown to the catalogue or the
  // refusing machine's own id. Callers must be ready for an id they cannot offer.
  return named;
}

namespace {

// What each kind of unit is called in the definitions and in the window's words.
struct UnitKindTexts {
  std::string_view name;
  FileDialogPurpose insert;
  UiText inserted;
  UiText missing;
  UiText ejected;
};

// A kind other than tape or cartridge gets the disk's texts and dialog, so a new kind needs its
// own case here. The name is also the key insert_file hands to media_extensions.
UnitKindTexts kind_texts(std::uint32_t kind) {
  switch (kind) {
    case PLENA_MEDIA_TAPE:
      return {"tape", FileDialogPurpose::InsertTape, UiText::tape_inserted, UiText::no_tape_recorder,
              UiText::tape_ejected};
    case PLENA_MEDIA_CARTRIDGE:
      return {"cartridge", FileDialogPurpose::InsertCartridge, UiText::cartridge_inserted, UiText::no_cartridges,
              UiText::cartridge_ejected};
    default:
      return {"disk", FileDialogPurpose::InsertDisk, UiText::disk_inserted, UiText::no_such_drive,
              UiText::disk_ejected};
  }
}

}  // namespace

std::optional<std::uint32_t> MediaDrives::unit(std::uint32_t kind, std::uint64_t ordinal) const {
  // Takes a new snapshot at each call. A method that also reads the unit's data should take one
  // snapshot and use the other overload, so that index and data belong together.
  return unit(services_.media_units(), kind, ordinal);
}

std::optional<std::uint32_t> MediaDrives::unit(const std::vector<MediaUnitInfo>& units, std::uint32_t kind,
                                               std::uint64_t ordinal) {
  std::uint64_t seen = 0;
  for (std::size_t i = 0; i < units.size(); ++i) {
    // The order of the two tests matters: seen grows only on units of the right kind. For disk,
    // tape, disk and disk ordinal 1, position 0 raises seen to 1, position 1 is passed over and
    // position 2 is returned.
    if (units[i].kind == kind && seen++ == ordinal) return static_cast<std::uint32_t>(i);
  }
  return std::nullopt;
}

std::optional<std::uint32_t> MediaDrives::unit_or_refuse(std::uint32_t kind, std::uint64_t ordinal) {
  const std::optional<std::uint32_t> drive = unit(kind, ordinal);
  if (!drive) services_.show_error(current_ui_string(kind_texts(kind).missing));
  return drive;
}

void MediaDrives::ask_insert(std::uint32_t kind, std::uint64_t ordinal) {
  // The dialog carries the ordinal, which insert_file resolves again once a file is picked.
  // ask_save_as passes the snapshot position instead, because save_as takes that.
  services_.open_file_dialog(kind_texts(kind).insert, ordinal);
}

void MediaDrives::ask_save_as(std::uint32_t kind, std::uint64_t ordinal) {
  if (const auto drive = unit(kind, ordinal)) services_.open_file_dialog(FileDialogPurpose::SaveMedium, *drive);
}

void MediaDrives::insert_file(const std::filesystem::path& path, std::uint32_t kind, std::uint64_t ordinal) {
  const UnitKindTexts texts = kind_texts(kind);
  const std::optional<std::uint32_t> drive = unit_or_refuse(kind, ordinal);
  if (!drive) return;
  const MachineDefinition* definition = content_run_.current().definition;
  if (!definition) return;
  const ArchiveContainers containers;
  // Loading comes before posting, so a file that cannot be read leaves the drive as it was. The
  // extensions are those the machine's definition gives for this kind of unit.
  auto content = load_content_file(containers, path, media_extensions(*definition, texts.name));
  if (!content) {
    services_.show_error(content.error().message);
    return;
  }
  // Must be set before the content is moved into the command below.
  content->kind = static_cast<std::int32_t>(kind);
  const bool sent = services_.post(commands::MediaInsert{*drive, std::move(*content)});
  // A medium put into a drive is a file opened as much as one opened from File.
  if (sent) settings_.save_recent_files(path);
  status_if_sent(sent, format_text(current_ui_text(texts.inserted), path_message_text(path.filename())));
}

void MediaDrives::save_as(const std::filesystem::path& path, std::uint64_t index) {
  const std::vector<MediaUnitInfo> units = services_.media_units();
  // An index outside the snapshot leaves the picked path unchanged, as there is no medium name to
  // work from.
  const std::filesystem::path target = index < units.size() ? medium_save_path(path, units[index].medium_name) : path;
  // Without this test the cast would wrap: 4294967296 would become 0 and address the first unit.
  if (index <= UINT32_MAX) services_.post(commands::SaveMediumAs{static_cast<std::uint32_t>(index), target});
}

// An eject of the drive that holds the running content: a machine picked later starts
// without that content.
void MediaDrives::eject(std::uint32_t kind, std::uint64_t ordinal) {
  const std::vector<MediaUnitInfo> units = services_.media_units();
  const std::optional<std::uint32_t> drive = unit(units, kind, ordinal);
  if (!drive) return;
  // The name is read before the eject is posted, and from the same snapshot that gave the
  // position, so it belongs to the medium being taken out.
  const std::string held = *drive < units.size() && units[*drive].loaded != 0
                               ? std::string(last_path_component(units[*drive].medium_name))
                               : std::string();
  const bool sent = services_.post(commands::MediaEject{*drive});
  RunInfo& run = content_run_.current();
  // The test for an empty name matters: without it, ejecting an empty drive would match a run
  // whose content or list name is empty and mark its content as ejected.
  if (sent && !held.empty() && (held == run.content_name || held == run.playlist_name)) run.content_ejected = true;
  status_if_sent(sent, current_ui_string(kind_texts(kind).ejected));
}

// The new medium is named in the interface's language of the moment.
void MediaDrives::new_blank(std::uint32_t kind, std::uint64_t ordinal) {
  const std::optional<std::uint32_t> drive = unit(kind, ordinal);
  const bool tape = kind == PLENA_MEDIA_TAPE;
  // A kind other than tape uses the disk format. When the machine gave no format for the kind, the
  // request ends below without a message.
  const std::optional<std::string>& format = tape ? blank_tape_format_ : blank_disk_format_;
  if (!drive || !format) return;
  const std::string message = tape ? current_ui_string(UiText::new_tape_inserted)
                                   : format_text(current_ui_text(UiText::new_disk_inserted),
                                                 drive_name(content_run_.current().definition, ordinal));
  const UiText base_name = tape ? UiText::new_tape : UiText::new_disk;
  // An order that was not sent is reported as an error here, where status_if_sent would put it in
  // the status bar.
  if (services_.post(commands::NewMedium{*drive, *format, current_ui_string(base_name)})) {
    services_.show_status(message);
  } else {
    services_.show_error(current_ui_string(UiText::not_sent));
  }
}

void MediaDrives::flip_disk(std::uint64_t ordinal) {
  if (const auto drive = unit(PLENA_MEDIA_DISK, ordinal)) {
    status_if_sent(services_.post(commands::MediaControl{*drive, PLENA_MEDIA_TURN_OVER}),
                   current_ui_string(UiText::disk_flipped));
  }
}

void MediaDrives::toggle_write_protect(std::uint64_t ordinal) {
  const std::vector<MediaUnitInfo> units = services_.media_units();
  const auto drive = unit(units, PLENA_MEDIA_DISK, ordinal);
  if (!drive) return;
  // The order names the wanted state, not a change of state: a writable disk gets PROTECT_ON, a
  // protected one PROTECT_OFF.
  const bool protect = *drive < units.size() && !units[*drive].write_protected;
  services_.post(commands::MediaControl{*drive, protect ? PLENA_MEDIA_PROTECT_ON : PLENA_MEDIA_PROTECT_OFF});
  services_.show_status(format_text(current_ui_text(protect ? UiText::write_protected : UiText::write_protection_off),
                                    drive_name(content_run_.current().definition, ordinal)));
}

bool MediaDrives::control(std::uint32_t drive, std::uint32_t order) {
  return services_.post(commands::MediaControl{drive, order});
}

void MediaDrives::seek(std::uint32_t drive, std::uint32_t block) {
  // Blocks count from 0 and are shown from 1. Widening before the addition keeps block 4294967295
  // from being shown as 0.
  status_if_sent(services_.post(commands::MediaSeek{drive, block}),
                 format_text(current_ui_text(UiText::tape_at_block), std::uint64_t{block} + 1));
}

void MediaDrives::step_list(std::int32_t step) {
  const RunInfo& run = content_run_.current();
  if (!run.playlist) {
    services_.show_error(current_ui_string(UiText::no_list));
    return;
  }
  const std::uint64_t count = run.playlist->entries.size();
  // An empty list has no entry to go to, so playlist_target is not asked with a count of 0.
  if (count == 0) return;
  insert_list_entry(playlist_target(run.playlist_index, count, step));
}

void MediaDrives::insert_list_entry(std::uint64_t entry) {
  RunInfo& run = content_run_.current();
  if (!run.playlist || !run.definition) return;
  const std::vector<MediaUnitInfo> units = services_.media_units();
  if (units.empty()) return;
  // With no drive chosen yet, a list without a current medium takes the first empty unit, whatever
  // its kind; otherwise the unit holding that medium. The choice is stored at once, so it stays
  // even when loading the entry fails below.
  if (!run.playlist_unit) {
    for (std::size_t i = 0; i < units.size(); ++i) {
      const bool fits = run.playlist_name.empty() ? !units[i].loaded : units[i].medium_name == run.playlist_name;
      if (fits) {
        run.playlist_unit = static_cast<std::uint32_t>(i);
        break;
      }
    }
  }
  std::optional<std::uint32_t> drive = run.playlist_unit;
  if (!drive) {
    // Nothing fitted, so an occupied unit will do: the first disk drive, else the first tape unit.
    // Once drive is set, the inner condition also ends the pass for the next kind. Units of other
    // kinds are not considered here, and this choice is stored only after the entry has loaded.
    for (const std::uint32_t kind : {PLENA_MEDIA_DISK, PLENA_MEDIA_TAPE}) {
      for (std::size_t i = 0; i < units.size() && !drive; ++i) {
        if (units[i].kind == kind) drive = static_cast<std::uint32_t>(i);
      }
    }
  }
  if (!drive) return;
  const std::vector<PlaylistEntry>& entries = run.playlist->entries;
  if (entry >= entries.size()) return;
  const ArchiveContainers containers;
  auto content = load_archive_member(containers, entries[entry], media_extensions(*run.definition, ""));
  if (!content) {
    services_.show_error(content.error().message);
    return;
  }
  // The list moves on only after the entry has loaded, so a failed load leaves its index and
  // medium name as they were. The name must be copied before content is moved into the command.
  run.playlist_index = entry;
  run.playlist_name = content->name;
  run.playlist_unit = drive;
  const std::string shown = content_display_name(entries[entry]);
  const bool sent = services_.post(commands::MediaInsert{*drive, std::move(*content)});
  // Entries count from 0 and are shown from 1: entry 0 of a list of 5 is passed as 1 and 5.
  services_.show_status(sent ? format_text(current_ui_text(UiText::list_entry), entry + 1, entries.size(), shown)
                             : current_ui_string(UiText::not_sent));
}

void MediaDrives::status_if_sent(bool sent, std::string text) {
  services_.show_status(sent ? std::move(text) : current_ui_string(UiText::not_sent));
}

}  // namespace plena::frontend

#include <fmt/format.h>

#include "defs/ui_language.hpp"
#include "frontend/frontend_messages.hpp"
#include "frontend/window_app.hpp"
#include "util/file_io.hpp"
#include "util/path_text.hpp"
#include "util/text_decode.hpp"

namespace plena::frontend {

namespace {

constexpr std::uint32_t kind_tape = 1;
constexpr std::uint32_t kind_disk = 2;
constexpr std::uint32_t kind_cartridge = 3;
constexpr std::uint64_t text_file_limit = 1'048'576;

std::string ui_text_of(UiText id) { return std::string(current_ui_text(id)); }

std::optional<std::uint32_t> nth_of_kind(const std::vector<MediaUnitInfo>& units, std::uint32_t kind,
                                         std::uint64_t ordinal) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (units[i].kind != kind) continue;
    if (ordinal == 0) return static_cast<std::uint32_t>(i);
    --ordinal;
  }
  return std::nullopt;
}

}  // namespace

std::filesystem::path state_save_path(std::filesystem::path path) {
  if (path.extension() != ".state") path += ".state";
  return path;
}

std::filesystem::path medium_save_path(std::filesystem::path path, std::string_view medium_name) {
  const std::string own = file_extension_lower(medium_name);
  if (!own.empty() && file_extension_lower(path_message_text(path.filename())) != own) path += "." + own;
  return path;
}

std::filesystem::path listing_save_path(std::filesystem::path path) {
  if (!path.has_extension()) path += ".bas";
  return path;
}

void WindowApp::apply_dialog_results() {
  std::optional<std::filesystem::path> path;
  std::optional<std::string> dialog_error;
  FileDialogPurpose purpose = FileDialogPurpose::OpenContent;
  std::uint64_t index = 0;
  {
    const std::lock_guard lock(picked_file->mutex);
    path = std::exchange(picked_file->path, std::nullopt);
    dialog_error = std::exchange(picked_file->error, std::nullopt);
    purpose = picked_file->purpose;
    index = picked_file->index;
  }
  if (dialog_error) {
    logger.log(LogLevel::warn, fmt::runtime(msg::file_dialog_failed), *dialog_error);
    show_error(format_text(current_ui_text(UiText::dialog_failed), *dialog_error));
  }
  if (path) apply_picked_file(*path, purpose, index);
  if (auto choice = answers.take_machine_choice()) {
    if (auto applied = switcher_.apply_machine_choice(std::move(*choice)); !applied) pending_error = applied.error();
  }
  if (auto list = answers.take_rewind_list()) {
    std::vector<RewindListEntry> points = std::move(*list);
    if (NativeChrome* chrome = host_window_.chrome()) {
      if (auto point = chrome->step_back(points)) post(commands::RewindTo{*point});
      if (answers.take_resume_after_step_back()) post(commands::Resume{});
    } else if (ui) {
      ui->rewind_state.show(host_window_.renderer(), std::move(points));
    }
  }
  if (const auto opened = answers.take_open_path()) {
    if (auto done = switcher_.open_content(*opened); !done) pending_error = done.error();
  }
}

void WindowApp::apply_picked_file(const std::filesystem::path& path, FileDialogPurpose purpose, std::uint64_t index) {
  const std::vector<MediaUnitInfo> units = session ? session->media_snapshot() : std::vector<MediaUnitInfo>{};
  switch (purpose) {
    case FileDialogPurpose::OpenContent:
      if (auto opened = switcher_.open_content(path); !opened) pending_error = opened.error();
      break;
    case FileDialogPurpose::LoadStateFile: post(commands::LoadState{path}); break;
    case FileDialogPurpose::SaveStateFile: post(commands::SaveState{state_save_path(path)}); break;
    case FileDialogPurpose::InsertTape:
      if (window_settings.preferences().tape_autoload) {
        if (auto opened = switcher_.open_content(path); !opened) pending_error = opened.error();
      } else if (const auto drive = nth_of_kind(units, kind_tape, 0)) {
        insert_media_member(path, *drive, "tape", kind_tape, UiText::tape_inserted);
      } else {
        show_error(ui_text_of(UiText::no_tape_recorder));
      }
      break;
    case FileDialogPurpose::InsertDisk:
      if (const auto drive = nth_of_kind(units, kind_disk, index)) {
        insert_media_member(path, *drive, "disk", kind_disk, UiText::disk_inserted);
      } else {
        show_error(ui_text_of(UiText::no_such_drive));
      }
      break;
    case FileDialogPurpose::InsertCartridge:
      if (const auto drive = nth_of_kind(units, kind_cartridge, index)) {
        insert_media_member(path, *drive, "cartridge", kind_cartridge, UiText::cartridge_inserted);
      } else {
        show_error(ui_text_of(UiText::no_cartridges));
      }
      break;
    case FileDialogPurpose::SaveMedium: {
      const std::filesystem::path target =
          index < units.size() ? medium_save_path(path, units[index].medium_name) : path;
      if (index <= UINT32_MAX) post(commands::SaveMediumAs{static_cast<std::uint32_t>(index), target});
      break;
    }
    case FileDialogPurpose::PasteTextFile: {
      auto bytes = read_file(path, text_file_limit);
      if (!bytes) {
        show_error(format_text(current_ui_text(UiText::text_unreadable), bytes.error().message));
      } else {
        paste_text(decode_text(*bytes), UiText::no_text);
      }
      break;
    }
    case FileDialogPurpose::BasicProgramFile: tools.set_basic_file(path_message_text(path)); break;
    case FileDialogPurpose::SaveBasicListing: {
      const std::filesystem::path target = listing_save_path(path);
      const std::string text = answers.take_listing();
      if (auto written = write_file(target, text); written) {
        show_status(format_text(current_ui_text(UiText::listing_saved), path_message_text(target)));
      } else {
        show_error(format_text(current_ui_text(UiText::listing_not_saved), written.error().message));
      }
      break;
    }
  }
}

}  // namespace plena::frontend

/*
 * Builds the request behind a file dialog: where it opens, its filters, and the purpose and index
 * handed back with the answer. The location comes from the recent files, the states folder or the
 * running content; the filters come from the machine's media formats or from fixed lists. The
 * finished request moves to the file dialog hook, and the answer arrives later through the shared
 * `picked_file` slot.
 */
#include "defs/display_name.hpp"
#include "defs/media_kinds.hpp"
#include "defs/ui_language.hpp"
#include "frontend/media_drives.hpp"
#include "frontend/window_app.hpp"
#include "session/archive_containers.hpp"
#include "util/file_name.hpp"
#include "util/path_text.hpp"

namespace plena::frontend {

namespace {

// Where a dialog opens: beside the last opened file for contents and texts, in the state
// folder for states, else beside the running content.
std::filesystem::path dialog_folder(FileDialogPurpose purpose, const std::vector<std::string>& recent_files,
                                    const std::filesystem::path& states_folder,
                                    const std::optional<std::filesystem::path>& content_path) {
  switch (purpose) {
    case FileDialogPurpose::OpenContent:
    case FileDialogPurpose::PasteTextFile:
    case FileDialogPurpose::BasicProgramFile:
    case FileDialogPurpose::SaveBasicListing:
      if (recent_files.empty()) return {};
      // A recent name that cannot be converted must not stop the dialog from opening, so it counts
      // as having no folder.
      try {
        return cli::utf8_to_wide(recent_files.front()).parent_path();
      } catch (const std::exception&) {
        return {};
      }
    case FileDialogPurpose::LoadStateFile:
    case FileDialogPurpose::SaveStateFile: return states_folder;
    default: return content_path ? content_path->parent_path() : std::filesystem::path();
  }
}

}  // namespace

void WindowApp::open_file_dialog(FileDialogPurpose purpose, std::uint64_t index) {
  auto request = std::make_unique<FileDialogRequest>();
  request->slot = picked_file;
  request->purpose = purpose;
  request->index = index;
  std::filesystem::path location =
      dialog_folder(purpose, window_settings.recent_files(), slots_.folder(), content_run.current().content_path);
  if (!location.empty()) location /= "";  // inside the folder, not next to it
  // Without a session the list is empty, so a SaveMedium index matches no unit and the dialog
  // opens without filters.
  const std::vector<MediaUnitInfo> units = session ? session->media_snapshot() : std::vector<MediaUnitInfo>{};
  const std::string machine =
      content_run.current().definition ? machine_display_name(*content_run.current().definition) : std::string();
  // A lambda, so the formats are gathered only for the purposes that need them; with no machine
  // running there are none.
  const auto kinds = [this] {
    return content_run.current().definition
               ? machine_media_formats(*content_run.current().definition,
                                       core_machine_info(launcher, content_run.current().definition))
               : std::vector<MediaKindFormats>{};
  };
  // Keeps the formats of one kind, so a tape dialog does not offer disks. Moving them out is
  // harmless because kinds() builds a new list at each call.
  const auto kind_filters = [&](UiText title, std::string_view kind) {
    std::vector<MediaKindFormats> only;
    for (MediaKindFormats& formats : kinds()) {
      if (formats.kind == kind) only.push_back(std::move(formats));
    }
    return build_file_filters(current_ui_text(title), only, false);
  };
  switch (purpose) {
    case FileDialogPurpose::LoadStateFile:
    case FileDialogPurpose::SaveStateFile:
      request->filters = {FileFilter{std::string(current_ui_text(UiText::filter_states)), "state"}};
      break;
    case FileDialogPurpose::PasteTextFile:
    case FileDialogPurpose::BasicProgramFile:
    case FileDialogPurpose::SaveBasicListing:
      request->filters = {FileFilter{std::string(current_ui_text(UiText::filter_text_files)), "txt;bas;lst"},
                          FileFilter{std::string(current_ui_text(UiText::filter_all_files)), "*"}};
      break;
    case FileDialogPurpose::SaveMedium:
      // The index is checked against the snapshot just taken, as it may name a unit that is not in
      // it.
      if (index < units.size()) {
        const MediaUnitInfo& unit = units[index];
        request->filters = {FileFilter{
            std::string(current_ui_text(unit.kind == PLENA_MEDIA_TAPE ? UiText::filter_tapes : UiText::filter_disks)),
            file_extension_lower(unit.medium_name)}};
        if (!unit.medium_name.empty() && !location.empty()) {
          const std::string name = last_path_component(unit.medium_name);
          // The location ends with a separator here, so parent_path() strips only that: "/games/"
          // gives "/games", and the name "side.dsk" makes "/games/side.dsk". Without that
          // separator the last folder would be lost.
          if (!name.empty()) location = location.parent_path() / cli::utf8_to_wide(name);
        }
      }
      break;
    case FileDialogPurpose::OpenContent:
      request->filters =
          build_file_filters(format_text(current_ui_text(UiText::filter_extension_files), machine), kinds(), true);
      break;
    case FileDialogPurpose::InsertTape: request->filters = kind_filters(UiText::filter_tapes, "tape"); break;
    case FileDialogPurpose::InsertDisk: request->filters = kind_filters(UiText::filter_disks, "disk"); break;
    case FileDialogPurpose::InsertCartridge:
      request->filters = kind_filters(UiText::filter_cartridges, "cartridge");
      break;
  }
  request->location = location.empty() ? std::string() : path_message_text(location);
  const bool save = purpose == FileDialogPurpose::SaveStateFile || purpose == FileDialogPurpose::SaveMedium ||
                    purpose == FileDialogPurpose::SaveBasicListing;
  // Without a hook no dialog opens, and the request is freed on return.
  if (hooks.file_dialog) hooks.file_dialog(std::move(request), host_window_.window(), save);
}

}  // namespace plena::frontend

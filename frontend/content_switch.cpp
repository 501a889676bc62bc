/*
 * Loads a file as a medium for the running machine and posts it to the session as an insert
 * command for one drive, or shows the loader's error.
 */
#include "defs/media_kinds.hpp"
#include "defs/ui_language.hpp"
#include "frontend/media_drives.hpp"
#include "frontend/window_app.hpp"
#include "session/archive_containers.hpp"
#include "session/launch_request.hpp"
#include "util/path_text.hpp"

namespace plena::frontend {

void WindowApp::insert_media_member(const std::filesystem::path& path, std::uint32_t drive, std::string_view kind_name,
                                    std::int32_t media_kind, UiText text_id) {
  if (!content_run.current().definition) return;
  const std::vector<std::string> extensions = media_extensions(*content_run.current().definition, kind_name);
  const ArchiveContainers containers;
  auto content = load_content_file(containers, path, extensions);
  if (!content) {
    show_error(content.error().message);
    return;
  }
  // The caller's kind replaces the loader's before the content is moved into the command.
  content->kind = media_kind;
  const bool sent = post(commands::MediaInsert{drive, std::move(*content)});
  // A successful post means only that the command was sent, not that the drive took it.
  show_status(sent ? format_text(current_ui_text(text_id), path_message_text(path.filename()))
                   : std::string(current_ui_text(UiText::not_sent)));
}

}  // namespace plena::frontend

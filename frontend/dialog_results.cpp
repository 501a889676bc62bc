/*
 * Appends to a name picked in a save dialog the extension its kind of file needs.
 */
#include "frontend/file_dialogs.hpp"
#include "util/path_text.hpp"

namespace plena::frontend {

std::filesystem::path state_save_path(std::filesystem::path path) {
  if (path.extension() != ".state") path += ".state";
  return path;
}

std::filesystem::path medium_save_path(std::filesystem::path path, std::string_view medium_name) {
  const std::string own = file_extension_lower(medium_name);
  // Appended, not replaced: for a medium "side.dsk", the picked name "game.v2" becomes
  // "game.v2.dsk".
  if (!own.empty() && file_extension_lower(path_message_text(path.filename())) != own) path += "." + own;
  return path;
}

std::filesystem::path listing_save_path(std::filesystem::path path) {
  if (!path.has_extension()) path += ".bas";
  return path;
}

}  // namespace plena::frontend

#pragma once
#include <SDL3/SDL.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/file_filters.hpp"

// The file dialogs' results, the confirmation box and the clipboard.
namespace plena::frontend {

// Why a file dialog opens; the number of a dialog is its purpose's.
enum class FileDialogPurpose : std::uint8_t {
  OpenContent = 0,
  LoadStateFile = 1,
  SaveStateFile = 2,
  InsertTape = 3,
  InsertDisk = 4,
  InsertCartridge = 5,
  SaveMedium = 6,
  PasteTextFile = 7,
  BasicProgramFile = 8,
  SaveBasicListing = 9,
};

// Where SDL's dialog thread leaves the picked file for the main loop. Every open dialog
// keeps a share, so a late answer finds it even after the window application is gone.
struct PickedFile {
  std::mutex mutex;
  std::optional<std::filesystem::path> path;
  FileDialogPurpose purpose = FileDialogPurpose::OpenContent;
  std::uint64_t index = 0;
  // SDL's reason when a dialog could not be shown at all (no file chooser on the desktop).
  std::optional<std::string> error;
};

// What one dialog hands SDL: the slot, what the answer is for, and the texts SDL's filter
// array points into, owned until the callback has run.
struct FileDialogRequest {
  std::shared_ptr<PickedFile> slot;
  FileDialogPurpose purpose = FileDialogPurpose::OpenContent;
  std::uint64_t index = 0;
  std::vector<FileFilter> filters;
  std::vector<SDL_DialogFileFilter> sdl_filters;
  std::string location;
};

// Shows a dialog for the request; SDL's callback takes ownership of it.
using FileDialogShower = std::function<void(std::unique_ptr<FileDialogRequest> request, SDL_Window* window, bool save)>;

// SDL's native dialogs.
void show_sdl_file_dialog(std::unique_ptr<FileDialogRequest> request, SDL_Window* window, bool save);

// The SDL_DialogFileCallback: stores the first picked file, or SDL's error text when the
// dialog failed; a cancelled dialog stores nothing. Then frees the request.
void SDLCALL file_dialog_callback(void* userdata, const char* const* files, int filter);

// The extension of the path's file name, letters A to Z in lower case; empty when the
// name has no '.', starts with its only '.' or ends with '.'.
std::string file_extension_lower(std::string_view path);

// Where a picked save name really saves: a state file always ends in ".state"; a medium
// keeps the extension of its own kind (compared without regard to case); a listing
// without an extension becomes a ".bas" file.
std::filesystem::path state_save_path(std::filesystem::path path);
std::filesystem::path medium_save_path(std::filesystem::path path, std::string_view medium_name);
std::filesystem::path listing_save_path(std::filesystem::path path);

// A text picked to type or load as a program is read whole; one larger than this is no
// program typed by hand.
inline constexpr std::uint64_t text_file_limit = 1'048'576;

// Message boxes draw each line of their text as it comes, however long: this many
// characters a line stay well inside any screen in the system's box font.
inline constexpr std::size_t box_line_length = 64;

// The text with its long lines broken at spaces into lines of at most `length` characters;
// a longer word is broken wherever a line is full. Its own line breaks stay.
std::string wrap_box_text(std::string_view text, std::size_t length = box_line_length);

// Held while a message box is up. The box draws its text in the character set of the
// locale the environment names; where that is none, or one not installed, the box is given
// the C library's own UTF-8 locale, or its text would stop at its first letter outside
// ASCII. Keys typed while the box is up are the box's, never the machine's: whatever reached
// the window meanwhile is dropped when it closes.
class MessageBoxScope {
 public:
  MessageBoxScope();
  ~MessageBoxScope();
  MessageBoxScope(const MessageBoxScope&) = delete;
  MessageBoxScope& operator=(const MessageBoxScope&) = delete;

 private:
  std::optional<std::string> replaced_lc_all_;
  bool locale_set_ = false;
};

// A modal question; true only when the accepting button was pressed. The message is
// wrapped for the box.
bool confirm_box(std::string_view title, std::string_view message, std::string_view accept, std::string_view cancel);

// Offers a BMP file on the clipboard as "image/bmp".
struct ClipboardImage {
  static std::expected<void, std::string> copy(std::vector<std::uint8_t> bmp);
};

std::expected<void, std::string> set_clipboard_text(std::string_view text);

}  // namespace plena::frontend

#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace plena {

// Strict: a path that is not valid Unicode (an unpaired UTF-16 surrogate on Windows,
// bytes that are not UTF-8 elsewhere) throws std::system_error.
std::string path_to_utf8(const std::filesystem::path& path);

// For messages: never throws. The bytes of a name that are not UTF-8 (another code page on
// POSIX) are shown escaped, as valid_utf8_text does, so the message stays UTF-8.
std::string path_message_text(const std::filesystem::path& path);

namespace cli {

// Strict: text that is not valid UTF-8 throws std::system_error. Empty gives empty.
std::filesystem::path utf8_to_wide(std::string_view text);

// A path as the command line gave it. On POSIX a file name is bytes: they are the path,
// UTF-8 or not, so a file named in another code page still opens. On Windows the arguments
// arrive as UTF-16 turned into UTF-8, and are converted back strictly (utf8_to_wide).
std::filesystem::path argument_path(std::string_view text);

}  // namespace cli
}  // namespace plena

#pragma once

#include <filesystem>
#include <string>

namespace plena {

// A path as UTF-8 for a message. A name that is not Unicode (bytes of another
// code page on POSIX) is shown read as Latin-1 instead of making the message throw.
std::string path_message_text(const std::filesystem::path& path);

}  // namespace plena

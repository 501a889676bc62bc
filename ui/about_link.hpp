#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace plena::frontend {

// Where the link of both about boxes leads. The program has no web site of its own, so it
// opens the command-line reference that travels with it: docs/cli.md of the data root, as
// a file URL. Empty, so the boxes show no link, when that file is not there.
std::string about_link_target(const std::filesystem::path& data_root);

// A file URL for an absolute path in its UTF-8 form with '/' separators ("/opt/x",
// "C:/x", "//server/share/x"): every byte but letters, digits, "-._~", '/' and ':'
// percent-encoded, so the URL is also safe to put into link markup.
std::string file_url(std::string_view generic_path);

}  // namespace plena::frontend

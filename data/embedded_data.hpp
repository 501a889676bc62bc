#pragma once
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plena {

// One data file compiled into the program: its path relative to the virtual folder
// "data" (ASCII, forward slashes) and its bytes, without a terminating NUL.
struct EmbeddedFile {
  std::string_view path;
  std::string_view text;
};

// A file handed on with its path and its whole contents.
struct TextFile {
  std::filesystem::path path;
  std::string text;
};

// The compiled-in files sorted for their readers: the definition documents in table
// order and the translations of their texts.
struct EmbeddedData {
  std::vector<TextFile> definitions;
  // Both empty when the table has no "lang/machines.json".
  std::string translations_text;
  std::filesystem::path translations_path;
};

// The constant table of compiled-in files, ordered by path in ascending byte order.
std::span<const EmbeddedFile> embedded_files();

// Sorts the compiled-in table into an EmbeddedData.
EmbeddedData load_embedded_data_files();

// The same for any table; paths become "data" joined with the row's path.
EmbeddedData load_embedded_data_files(std::span<const EmbeddedFile> files);

}  // namespace plena

/*
 * Writes the input to a temporary list and reads it back, trapping on a result that breaks the
 * reader's rules: one entry up to the maximum, no list inside a list, and a message with every
 * refusal.
 */
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

#include "defs/content_file.hpp"
#include "util/file_io.hpp"

// A .m3u list with any bytes: read from a file, as the window reads the lists it opens.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Made once per process; each input overwrites the same file. mkstemp only reserves a unique
  // base name.
  static const std::filesystem::path list = [] {
    std::string name = (std::filesystem::temp_directory_path() / "playlist_fuzz_XXXXXX").string();
    const int handle = mkstemp(name.data());
    if (handle < 0) std::abort();
    close(handle);
    return std::filesystem::path(name + ".m3u");
  }();
  if (!plena::write_file(list, std::span(data, size))) return 0;
  const auto read = plena::read_playlist(list);
  if (read) {
    if (read->entries.empty() || read->entries.size() > plena::max_playlist_entries) __builtin_trap();
    for (const auto& entry : read->entries) {
      if (plena::is_playlist(entry.path)) __builtin_trap();
      (void)plena::content_display_name(entry);
    }
  } else if (read.error().message.empty()) {
    __builtin_trap();
  }
  return 0;
}

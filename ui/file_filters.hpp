#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "defs/media_kinds.hpp"

namespace plena::frontend {

// One filter of a file dialog: extensions without dots joined by ';', or "*".
struct FileFilter {
  std::string name;
  std::string pattern;

  bool operator==(const FileFilter&) const = default;
};

FileFilter make_filter(std::string_view label, std::span<const std::string> extensions);

// The filters of an open dialog: everything the machine takes (under `title`), each kind
// when there are several, archives, lists when `with_lists`, and every file. Nothing is
// sorted or removed, so the machine's own order shows.
std::vector<FileFilter> build_file_filters(std::string_view title, std::span<const MediaKindFormats> kinds,
                                           bool with_lists);

}  // namespace plena::frontend

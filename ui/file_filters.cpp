/*
 * Builds the filter list of a file dialog from the extensions a machine's media kinds accept,
 * adding archives, optional lists and a catch-all; make_filter joins extensions into a pattern.
 */
#include "ui/file_filters.hpp"

#include <array>
#include <utility>

#include "ui/ui_text.hpp"

namespace plena::frontend {

namespace {

const std::array<std::string, 2> archive_extensions = {"zip", "7z"};
const std::string list_extension = "m3u";

std::string kind_label(const std::string& kind) {
  static constexpr std::array<std::pair<std::string_view, UiText>, 4> labels = {{
      {"cartridge", UiText::filter_cartridges},
      {"snapshot", UiText::filter_snapshots},
      {"disk", UiText::filter_disks},
      {"tape", UiText::filter_tapes},
  }};
  for (const auto& [name, text] : labels) {
    if (name == kind) return std::string(ui_text(text));
  }
  // A kind without a label here is shown under its own untranslated name.
  return kind;
}

}  // namespace

FileFilter make_filter(std::string_view label, std::span<const std::string> extensions) {
  FileFilter filter{std::string(label), {}};
  for (const auto& extension : extensions) {
    // The separator goes in only once something is there, so no pattern starts with ';' and an
    // empty list gives an empty pattern.
    if (!filter.pattern.empty()) filter.pattern += ';';
    filter.pattern += extension;
  }
  return filter;
}

std::vector<FileFilter> build_file_filters(std::string_view title, std::span<const MediaKindFormats> kinds,
                                           bool with_lists) {
  std::vector<std::string> all;
  for (const auto& kind : kinds) all.insert(all.end(), kind.extensions.begin(), kind.extensions.end());
  all.insert(all.end(), archive_extensions.begin(), archive_extensions.end());
  if (with_lists) all.push_back(list_extension);

  std::vector<FileFilter> filters;
  // Kinds with "dsk" and "cdt" plus lists give "dsk;cdt;zip;7z;m3u" here.
  filters.push_back(make_filter(title, all));
  // A single kind gets no filter of its own, as the first one already covers its extensions. The
  // filters per kind leave archives out.
  if (kinds.size() >= 2) {
    for (const auto& kind : kinds) filters.push_back(make_filter(kind_label(kind.kind), kind.extensions));
  }
  filters.push_back(make_filter(ui_text(UiText::filter_compressed_files), archive_extensions));
  if (with_lists) filters.push_back({std::string(ui_text(UiText::filter_lists)), list_extension});
  filters.push_back({std::string(ui_text(UiText::filter_all_files)), "*"});
  return filters;
}

}  // namespace plena::frontend

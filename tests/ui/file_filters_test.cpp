/*
 * Checks the file dialog filters that build_file_filters makes from a title, a list of media kinds
 * with their extensions and a flag that adds the m3u lists. The cases flatten the filters to "name
 * = pattern" strings with patterns() and mostly compare the whole list, so the order counts as
 * much as the content. The fixture holds the interface in English because the expected names are
 * interface texts.
 */
#include "ui/file_filters.hpp"

#include <gtest/gtest.h>

#include "english_interface.hpp"

namespace plena::frontend {
namespace {

class FileFiltersTest : public EnglishInterface {};

std::vector<std::string> patterns(const std::vector<FileFilter>& filters) {
  std::vector<std::string> out;
  for (const auto& filter : filters) out.push_back(filter.name + " = " + filter.pattern);
  return out;
}

TEST_F(FileFiltersTest, EveryKindThenEachKindArchivesListsAndAll) {
  const std::vector<MediaKindFormats> kinds = {{"tape", {"cdt", "tzx"}}, {"cartridge", {"cpr"}}, {"snapshot", {"sna"}}};
  EXPECT_EQ(patterns(build_file_filters("Amstrad CPC 464 Plus files", kinds, true)),
            (std::vector<std::string>{
                "Amstrad CPC 464 Plus files = cdt;tzx;cpr;sna;zip;7z;m3u",
                "Tapes = cdt;tzx",
                "Cartridges = cpr",
                "Snapshots = sna",
                "Compressed files = zip;7z",
                "Multi-disk or multi-tape lists = m3u",
                "All files (*.*) = *",
            }));
}

TEST_F(FileFiltersTest, NoKindOrOneKindGivesNoPerKindFilter) {
  EXPECT_EQ(patterns(build_file_filters("Disks", {}, false)),
            (std::vector<std::string>{"Disks = zip;7z", "Compressed files = zip;7z", "All files (*.*) = *"}));
  EXPECT_EQ(patterns(build_file_filters("All", {}, true)).front(), "All = zip;7z;m3u");

  // With a single kind the first filter already covers its extensions, so no separate "Disks =
  // dsk" entry follows it.
  const std::vector<MediaKindFormats> disk = {{"disk", {"dsk"}}};
  EXPECT_EQ(patterns(build_file_filters("Disks", disk, false)),
            (std::vector<std::string>{"Disks = dsk;zip;7z", "Compressed files = zip;7z", "All files (*.*) = *"}));
}

TEST_F(FileFiltersTest, RepeatsStayAndUnknownKindsKeepTheirName) {
  // The joined pattern is a plain concatenation: dsk;zip, then hdf;dsk, then zip;7z, so dsk and
  // zip both appear twice. The kind hdd has no display name and shows its own id, where disk
  // becomes Disks.
  const std::vector<MediaKindFormats> kinds = {{"disk", {"dsk", "zip"}}, {"hdd", {"hdf", "dsk"}}};
  EXPECT_EQ(patterns(build_file_filters("x", kinds, false)),
            (std::vector<std::string>{"x = dsk;zip;hdf;dsk;zip;7z", "Disks = dsk;zip", "hdd = hdf;dsk",
                                      "Compressed files = zip;7z", "All files (*.*) = *"}));
  EXPECT_EQ(make_filter("none", {}).pattern, "");
}

}  // namespace
}  // namespace plena::frontend

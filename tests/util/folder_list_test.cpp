// One folder's entries with what each is: the walks over the data root stand on these.
#include "util/folder_list.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "support/temp_dir.hpp"

namespace plena {
namespace {

namespace fs = std::filesystem;

// What an entry was reported to be, comparable as a whole so that one map comparison checks the
// folder.
struct Seen {
  bool folder, file, link;
  bool operator==(const Seen&) const = default;
};

TEST(FolderList, SaysWhatEachEntryIsAndFollowsNoLinkOnItsOwn) {
  test::TempDir dir;
  dir.write("rom.bin", "x");
  fs::create_directories(dir / "sub" / "deeper");
  fs::create_symlink(dir / "sub", dir / "to-sub");
  fs::create_symlink(dir / "rom.bin", dir / "to-rom");
  // The target is never made, so the entry is a link and neither a file nor a folder.
  fs::create_symlink(dir / "gone", dir / "dangling");
  const auto entries = list_folder(dir.path());
  ASSERT_TRUE(entries.has_value());
  std::map<std::string, Seen> seen;
  for (const FolderEntry& e : *entries) {
    EXPECT_EQ(e.path.parent_path(), dir.path());
    // Keyed by name, because the order in which a system lists a folder is not fixed.
    seen[e.path.filename().string()] = {e.is_folder, e.is_file, e.is_link};
  }
  // A link reports its target's kind as well as being a link, so a walk can tell "to-sub" from
  // "sub" before going in. "deeper" is absent: only direct entries are listed.
  const std::map<std::string, Seen> want = {{"rom.bin", {false, true, false}},
                                            {"sub", {true, false, false}},
                                            {"to-sub", {true, false, true}},
                                            {"to-rom", {false, true, true}},
                                            {"dangling", {false, false, true}}};
  EXPECT_EQ(seen, want);
}

TEST(FolderList, AFolderThatIsNotThereIsAnError) {
  test::TempDir dir;
  EXPECT_FALSE(list_folder(dir / "missing").has_value());
  // A file where the folder should be is an error too, not an empty list.
  dir.write("file", "x");
  EXPECT_FALSE(list_folder(dir / "file").has_value());
  EXPECT_EQ(extended_length_path(dir / "file"), dir / "file");  // only Windows has another form
}

}  // namespace
}  // namespace plena

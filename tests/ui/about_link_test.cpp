/*
 * Checks how a local path becomes a file URL and how the link target is found: the URL of
 * docs/cli.md under the given folder, or an empty string when no such file is there. The target
 * test builds its folders in temporary directories and computes the expected link with file_url,
 * so it leans on the encoding table above it.
 */
#include "ui/about_link.hpp"

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace plena::frontend {
namespace {

TEST(FileUrl, EncodesWhatIsNotPlain) {
  // Escaping works on bytes, not characters: ñ is two bytes in UTF-8 and comes out as %C3%B1.
  // Slashes and the drive's colon stay as they are.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/opt/plenumbra/docs/cli.md", "file:///opt/plenumbra/docs/cli.md"},
      {"/home/ana/mis juegos/docs/cli.md", "file:///home/ana/mis%20juegos/docs/cli.md"},
      {"/home/\xC3\xB1o\xC3\xB1o/a&b<c>.md", "file:///home/%C3%B1o%C3%B1o/a%26b%3Cc%3E.md"},
      // The forms Windows gives once its separators are turned: a drive, a share.
      {"C:/Plenumbra/docs/cli.md", "file:///C:/Plenumbra/docs/cli.md"},
      {"//servidor/juegos/docs/cli.md", "file://servidor/juegos/docs/cli.md"},
  };
  for (const auto& [path, url] : cases) EXPECT_EQ(file_url(path), url) << path;
}

TEST(AboutLink, TheReferenceBesideTheProgramOrNothing) {
  const test::TempDir root;
  EXPECT_EQ(about_link_target(root.path()), "");
  // An empty path gives the same empty link as a folder without the document.
  EXPECT_EQ(about_link_target({}), "");
  root.write("docs/cli.md", "# plenumbra\n");
  const std::string link = about_link_target(root.path());
  EXPECT_EQ(link, file_url((root / "docs" / "cli.md").generic_string()));
  EXPECT_TRUE(link.starts_with("file:///")) << link;
  // A folder of that name is not the reference.
  const test::TempDir other;
  std::filesystem::create_directories(other / "docs" / "cli.md");
  EXPECT_EQ(about_link_target(other.path()), "");
}

}  // namespace
}  // namespace plena::frontend

/*
 * Checks how a name written inside one content file leads to another file on disk.
 * linked_name_allowed judges the text alone, find_linked_file looks for the name in a list of
 * folders, and the store's resolve_linked_file reads the file found through a working copy. The
 * folder tests build real trees under the fixture's directory.
 */
#include "session/linked_files.hpp"

#include <gtest/gtest.h>

#include "tests/session/media_fixture.hpp"

namespace plena {
namespace {

namespace fs = std::filesystem;
using test::bytes_of;

TEST(LinkedFiles, UnsafeNamesAreRefused) {
  // Both slashes count as separators and drive letters are refused on every platform. A \"..\"
  // part is refused even where the path would stay inside, as in a/../b.dsk, while ..x.dsk below
  // is just a name that starts with dots.
  for (const char* name : {"", "/etc/passwd", "\\raiz\\x.dsk", "C:x.dsk", "c:\\x.dsk", "../x.dsk", "a/../b.dsk",
                           "a\\..\\b.dsk", "x.dsk:flujo"}) {
    EXPECT_FALSE(linked_name_allowed(name)) << name;
  }
  for (const char* name : {"x.dsk", "sub/x.dsk", "sub\\x.dsk", "./x.dsk", "..x.dsk"}) {
    EXPECT_TRUE(linked_name_allowed(name)) << name;
  }
}

class LinkedFileSearch : public test::MediaFixture, public ::testing::Test {};

TEST_F(LinkedFileSearch, RelativePathFirstThenTheBaseNameInEachFolder) {
  const fs::path content_folder = dir / "juegos";
  const fs::path user_folder = dir / "usuario";
  dir.write("juegos/sub/lado2.dsk", "SUB");
  dir.write("juegos/lado2.dsk", "CARPETA");
  dir.write("usuario/solo_aqui.dsk", "USUARIO");
  const std::vector<fs::path> folders{content_folder, user_folder};
  EXPECT_EQ(find_linked_file("sub/lado2.dsk", folders), content_folder / "sub" / "lado2.dsk");
  // There is no folder otra, so the search falls back to the base name in the same folder.
  EXPECT_EQ(find_linked_file("otra/lado2.dsk", folders), content_folder / "lado2.dsk");
  EXPECT_EQ(find_linked_file("solo_aqui.dsk", folders), user_folder / "solo_aqui.dsk");
  EXPECT_EQ(find_linked_file("falta.dsk", folders), std::nullopt);
  EXPECT_EQ(find_linked_file("sub/", folders), std::nullopt);
  // From usuario this path would reach a file that exists, so the empty answer comes from the name
  // being refused.
  EXPECT_EQ(find_linked_file("../juegos/lado2.dsk", {user_folder}), std::nullopt);
}

TEST_F(LinkedFileSearch, FoldersAndLinksAreSkipped) {
  const fs::path folder = dir / "juegos";
  fs::create_directories(folder / "carpeta.dsk");
  // The target exists and can be read, so a link that was followed would give a result below. The
  // puente case has the link in the middle of the path, not at its end.
  const fs::path outside = dir.write("fuera/secreto.dsk", "SECRETO");
  fs::create_symlink(outside, folder / "enlace.dsk");
  fs::create_directory_symlink(dir / "fuera", folder / "puente");
  EXPECT_EQ(find_linked_file("carpeta.dsk", {folder}), std::nullopt);
  EXPECT_EQ(find_linked_file("enlace.dsk", {folder}), std::nullopt);
  EXPECT_EQ(find_linked_file("puente/secreto.dsk", {folder}), std::nullopt);
}

TEST_F(LinkedFileSearch, TheStoreReadsTheFileThroughItsWorkingCopy) {
  auto store = make_store({dir / "usuario"});
  Content content = original("juego.dsk", "LADO A");
  ASSERT_TRUE(store->use_working_copy(content, std::nullopt, port));
  // usuario is the only folder listed for the store and it stays empty, so the match comes from
  // the base name in originals.
  dir.write(originals.lexically_relative(dir.path()) / "lado2.dsk", "LADO B");
  auto linked = store->resolve_linked_file("discos/lado2.dsk");
  ASSERT_TRUE(linked);
  EXPECT_EQ(linked->name, "lado2.dsk");
  EXPECT_EQ(linked->bytes, bytes_of("LADO B"));

  // Overwrites the working copy and leaves the original as it was. The next call must give the new
  // text, which shows that an existing copy is read and not made afresh.
  dir.write(copy_path("lado2.dsk", "LADO B").lexically_relative(dir.path()), "LADO B ESCRITO");
  EXPECT_EQ(store->resolve_linked_file("lado2.dsk")->bytes, bytes_of("LADO B ESCRITO"));

  EXPECT_EQ(store->resolve_linked_file("../originales/lado2.dsk"), std::nullopt);
  EXPECT_TRUE(logged(LogLevel::warn, "archivo enlazado fuera de las carpetas permitidas: ../originales/lado2.dsk"));
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace plena

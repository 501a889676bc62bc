/*
 * Tests how content is loaded from a loose file, an archive member or an .m3u list, and how the
 * media inside an archive are listed. Archives come from FakeContainers, filled through add(),
 * which also keeps the last limits it was given and a count of opens. Loose files and lists are
 * written to a temporary directory. The numeric error kinds are checked as well as the messages,
 * so both are part of what these functions promise.
 */
#include "defs/content_file.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_containers.hpp"
#include "support/temp_dir.hpp"

namespace plena {
namespace {

using test::FakeContainers;
using test::FakeMember;
using test::TempDir;

// The order is the order of preference when an archive holds several usable files.
const std::vector<std::string> spectrum = {"rom", "sna", "z80", "szx", "tap", "tzx"};
const std::vector<std::string> disks = {"dsk"};

std::string text_of(const Content& content) { return std::string(content.bytes.begin(), content.bytes.end()); }

TEST(LoadContentFile, TakesTheMemberWithTheEarliestExtension) {
  FakeContainers zips;
  // "sna" is at position 1 and "tap" at position 4, so the snapshot wins although the tape comes
  // first in the archive.
  zips.add("juego.zip", {{"game.tap", "cinta"}, {"game.sna", "foto"}, {"leeme.txt", "x"}});
  const auto content = load_content_file(zips, "juego.zip", spectrum);
  ASSERT_TRUE(content.has_value()) << content.error().message;
  EXPECT_EQ(content->kind, 0);
  EXPECT_EQ(content->name, "game.sna");
  EXPECT_EQ(text_of(*content), "foto");
  EXPECT_EQ(content->path, std::filesystem::path("juego.zip"));
  // The limits passed to the reader are 256 MiB for the container, 64 MiB for one member and 65536
  // members.
  EXPECT_EQ(zips.last_limits.max_container_bytes, 0x10000000u);
  EXPECT_EQ(zips.last_limits.max_member_bytes, 0x4000000u);
  EXPECT_EQ(zips.last_limits.max_members, 0x10000u);
}

TEST(LoadContentFile, EqualExtensionsKeepTheEarlierMemberAndCaseIsIgnored) {
  FakeContainers zips;
  // Both names have the same rank once case is ignored, so the order in the archive decides.
  // Sorting by name would have picked "a.tap".
  zips.add("j.7z", {{"B.TAP", "b"}, {"a.tap", "a"}});
  const auto content = load_content_file(zips, "j.7z", spectrum);
  ASSERT_TRUE(content.has_value());
  EXPECT_EQ(content->name, "B.TAP");
}

TEST(LoadContentFile, ASingleFileIsLoadedWhateverItIs) {
  FakeContainers zips;
  zips.add("solo.zip", {{"leeme.txt", "hola"}});
  // The third value marks a folder. Folders do not count, so this archive still holds a single
  // file, and that file loads although "bin" is not in the list.
  zips.add("carpetas.zip", {{"juego/", "", true}, {"juego/datos/", "", true}, {"juego/datos/x.bin", "x"}});
  const auto alone = load_content_file(zips, "solo.zip", spectrum);
  ASSERT_TRUE(alone.has_value());
  EXPECT_EQ(alone->name, "leeme.txt");
  const auto nested = load_content_file(zips, "carpetas.zip", spectrum);
  ASSERT_TRUE(nested.has_value());
  // The core sees the full member name; only file names made from it are cut down.
  EXPECT_EQ(nested->name, "juego/datos/x.bin");

  zips.add("raro.zip", {{"/raiz/../../fuera.tap", "t"}});
  const auto escaping = load_content_file(zips, "raro.zip", spectrum);
  ASSERT_TRUE(escaping.has_value());
  EXPECT_EQ(escaping->name, "/raiz/../../fuera.tap");
  // Only the last part of the member name is left for display; the loaded content above keeps the
  // name exactly as the archive has it.
  EXPECT_EQ(content_display_name({"raro.zip", escaping->name}), "fuera.tap");
}

TEST(LoadContentFile, ContainerFailuresKeepTheirMessages) {
  FakeContainers zips;
  zips.add("textos.zip", {{"leeme.txt", "a"}, {"notas.txt", "b"}});
  zips.add("vacio.zip", {{"carpeta/", "", true}});
  zips.add_unreadable("roto.zip", {{"game.tap", "x"}});
  struct Case {
    std::filesystem::path path;
    std::int32_t kind;
    std::string message;
  };
  // "textos.zip" holds two files, so the rule for a single file does not help it, and "vacio.zip"
  // holds only a folder. Both end in the same message. "falta.zip" was never added, and "roto.zip"
  // was added as unreadable.
  const Case cases[] = {
      {"textos.zip", 2, "textos.zip: ningun archivo de adentro es de esta maquina"},
      {"vacio.zip", 2, "vacio.zip: ningun archivo de adentro es de esta maquina"},
      {"falta.zip", 0, "falta.zip: no existe"},
      {"roto.zip", 1, "roto.zip: datos danados"},
  };
  for (const Case& c : cases) {
    const auto content = load_content_file(zips, c.path, spectrum);
    ASSERT_FALSE(content.has_value()) << c.path;
    EXPECT_EQ(content.error().kind, c.kind) << c.path;
    EXPECT_EQ(content.error().message, c.message) << c.path;
  }
}

TEST(LoadContentFile, LooseFilesAreReadWhole) {
  TempDir dir;
  FakeContainers zips;
  // The literal is split because a hex escape takes every hex digit that follows it, and the "c"
  // of "cinta" is one. Two bytes plus five letters make the seven expected below.
  const auto tape = dir.write("GAME.TAP",
                              "\x13\x01"
                              "cinta");
  const auto content = load_content_file(zips, tape, spectrum);
  ASSERT_TRUE(content.has_value());
  EXPECT_EQ(content->kind, 0);
  EXPECT_EQ(content->name, "GAME.TAP");
  EXPECT_EQ(content->bytes.size(), 7u);
  EXPECT_EQ(content->path, tape);
  // A loose file must not go through the container reader at all.
  EXPECT_EQ(zips.opened, 0);

  const auto missing = load_content_file(zips, dir / "no.tap", spectrum);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind, 0);
  EXPECT_EQ(missing.error().message, "no existe el archivo: " + (dir / "no.tap").string());
}

TEST(LoadContentFile, AListLoadsItsFirstEntry) {
  TempDir dir;
  FakeContainers zips;
  dir.write("disk1.dsk", "uno");
  // The "#" line is skipped, and "disk1.dsk" is found next to the list, not in the working
  // directory.
  const auto list = dir.write("juego.m3u", "# discos\ndisk1.dsk\ndisk2.dsk\n");
  const auto content = load_content_file(zips, list, disks);
  ASSERT_TRUE(content.has_value());
  EXPECT_EQ(content->name, "disk1.dsk");
  EXPECT_EQ(text_of(*content), "uno");

  // An entry that points to a missing file gives kind 0, like any missing file. A list without
  // entries exists but cannot be used, which gives kind 1.
  const auto dangling = dir.write("rota.m3u", "falta.dsk\n");
  const auto missing = load_content_file(zips, dangling, disks);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind, 0);

  const auto empty = dir.write("vacia.m3u", "#\n");
  const auto unusable = load_content_file(zips, empty, disks);
  ASSERT_FALSE(unusable.has_value());
  EXPECT_EQ(unusable.error().kind, 1);
}

TEST(ListArchiveMembers, ListsTwoTo255MediaSortedWithoutCase) {
  FakeContainers zips;
  // The text file and the folder are left out. In plain byte order "Disk2.dsk" would come first,
  // since capitals sort before small letters.
  zips.add("discos.zip", {{"Disk2.dsk", "2"}, {"leeme.txt", "t"}, {"disk1.dsk", "1"}, {"d/", "", true}});
  const auto list = list_archive_members(zips, "discos.zip", disks);
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(list->list_path, std::filesystem::path("discos.zip"));
  ASSERT_EQ(list->entries.size(), 2u);
  EXPECT_EQ(list->entries[0].member, "disk1.dsk");
  EXPECT_EQ(list->entries[1].member, "Disk2.dsk");
  EXPECT_EQ(list->entries[0].path, std::filesystem::path("discos.zip"));

  // After the shared "lado1" the comparison is between "." and "0", and the dot sorts first, so
  // disk side 1 comes before side 10.
  zips.add("prefijo.zip", {{"lado10.dsk", ""}, {"LADO1.dsk", ""}});
  const auto prefix = list_archive_members(zips, "prefijo.zip", disks);
  ASSERT_TRUE(prefix.has_value());
  EXPECT_EQ(prefix->entries[0].member, "LADO1.dsk");
}

// One medium is too few to make a list and 256 are too many. Taking the last of d0 to d255 away
// leaves 255, the largest number accepted.
TEST(ListArchiveMembers, GivesNothingOutsideTheRange) {
  FakeContainers zips;
  zips.add("uno.zip", {{"disk1.dsk", ""}, {"leeme.txt", ""}});
  std::vector<FakeMember> many;
  for (int i = 0; i < 256; ++i) many.push_back({"d" + std::to_string(i) + ".dsk", ""});
  zips.add("muchos.zip", many);
  many.pop_back();
  zips.add("justos.zip", many);
  EXPECT_FALSE(list_archive_members(zips, "uno.zip", disks).has_value());
  EXPECT_FALSE(list_archive_members(zips, "muchos.zip", disks).has_value());
  EXPECT_FALSE(list_archive_members(zips, "falta.zip", disks).has_value());
  EXPECT_FALSE(list_archive_members(zips, "justos.zip", {}).has_value());
  EXPECT_FALSE(list_archive_members(zips, "disco.dsk", disks).has_value());
  // Five calls add only four opens, so one of them gives up before it opens a container.
  EXPECT_EQ(zips.opened, 4);
  const auto full = list_archive_members(zips, "justos.zip", disks);
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->entries.size(), 255u);
}

TEST(LoadArchiveMember, FindsTheMemberByItsExactName) {
  TempDir dir;
  FakeContainers zips;
  zips.add("discos.zip", {{"disks/", "", true}, {"disks/side a.dsk", "a"}, {"disks/side b.dsk", "b"}});
  const auto b = load_archive_member(zips, {"discos.zip", "disks/side b.dsk"}, disks);
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(b->name, "disks/side b.dsk");
  EXPECT_EQ(text_of(*b), "b");
  EXPECT_EQ(b->path, std::filesystem::path("discos.zip"));

  // Extensions are matched without case, but the full member name is not: "Side B" does not find
  // "side b".
  const auto wrong_case = load_archive_member(zips, {"discos.zip", "disks/Side B.dsk"}, disks);
  ASSERT_FALSE(wrong_case.has_value());
  EXPECT_EQ(wrong_case.error().kind, 2);
  EXPECT_EQ(wrong_case.error().message, "discos.zip: no tiene disks/Side B.dsk");

  // A folder entry is not content, even when its name matches exactly.
  const auto folder = load_archive_member(zips, {"discos.zip", "disks/"}, disks);
  ASSERT_FALSE(folder.has_value());
  EXPECT_EQ(folder.error().kind, 2);

  const auto not_container = load_archive_member(zips, {"disco.dsk", "x.dsk"}, disks);
  ASSERT_FALSE(not_container.has_value());
  EXPECT_EQ(not_container.error().kind, 0);

  const auto loose = dir.write("suelto.dsk", "s");
  // An empty member name means the file itself, so the loose file is loaded whole.
  const auto whole = load_archive_member(zips, {loose, ""}, disks);
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(whole->name, "suelto.dsk");
}

}  // namespace
}  // namespace plena

#include "session/working_copies.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "util/crc32.hpp"
#include "util/path_text.hpp"

#include "support/temp_dir.hpp"
#include "tests/session/media_fixture.hpp"

namespace plena {
namespace {

namespace fs = std::filesystem;
using test::bytes_of;

TEST(WorkingCopyName, UsesTheLastComponentTheCrcAndTheExtension) {
  const std::vector<std::pair<const char*, const char*>> cases{
      {"juego.tap", "juego [1a2b3c4d].tap"},
      {"juegos/juego.tap", "juego [1a2b3c4d].tap"},
      {"..\\..\\juego.tap", "juego [1a2b3c4d].tap"},
      {"C:juego.tap", "juego [1a2b3c4d].tap"},
      {"a.b.dsk", "a.b [1a2b3c4d].dsk"},
      {"sin_extension", "sin_extension [1a2b3c4d]"},
      {".oculto", ".oculto [1a2b3c4d]"},
      {"..", " [1a2b3c4d]"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(working_copy_file_name(name, 0x1A2B3C4D), expected) << name;
  EXPECT_EQ(working_copy_file_name("juego.dsk", 0xABC, 2), "juego [00000abc] (2).dsk");
}

// A loose file's copy keeps its whole file name: a '\' is part of a name here, and a
// name that is not UTF-8 has its stray bytes and its '%' written as "%XX" and its CRC in
// braces, so that no valid name's copy has its name.
TEST(WorkingCopyName, ALooseFileIsNamedAfterItsOwnFileName) {
  const std::vector<std::pair<std::string, const char*>> cases{
      {"a\xc3\xb1o.tap", "a\xc3\xb1o [1a2b3c4d].tap"},
      {"100%.tap", "100% [1a2b3c4d].tap"},
#ifndef _WIN32
      {"back\\slash.tap", "back\\slash [1a2b3c4d].tap"},
      {"C:juego.tap", "C:juego [1a2b3c4d].tap"},
      {"a\xf1"
       "b.tap",
       "a%F1b {1a2b3c4d}.tap"},
      {"100%\xff.tap", "100%25%FF {1a2b3c4d}.tap"},
      {"\xf1.t\xf1p", "%F1 {1a2b3c4d}.t%F1p"},
      {".\xf1", ".%F1 {1a2b3c4d}"},
#endif
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(loose_copy_file_name(fs::path(name), 0x1A2B3C4D), expected) << name;
  }
#ifndef _WIN32
  EXPECT_EQ(loose_copy_file_name(fs::path("a\xf1"
                                          "b.dsk"),
                                 0xABC, 2),
            "a%F1b {00000abc} (2).dsk");
#endif
}

#ifndef _WIN32
// Files whose printed names end alike, with the same bytes, each get a copy of their own:
// what one of them wrote is never where another starts from.
TEST(WorkingCopies, LooseFilesGetCopiesOfTheirOwnWholeNames) {
  test::TempDir dir;
  WorkingCopies copies(dir / "saves");
  const std::vector<std::string> names{
      "a\xf1"
      "b.tap",
      "xf1b.tap", "back\\slash.tap", "slash.tap"};
  std::set<fs::path> made;
  for (const std::string& name : names) {
    const fs::path original = dir.write(name, "ORIGINAL");
    Content content{1, path_message_text(original.filename()), bytes_of("ORIGINAL"), original};
    ASSERT_EQ(copies.open_working_copy(content), false) << name;
    const auto copy = copies.copy_of_opened(content.name);
    ASSERT_TRUE(copy) << name;
    EXPECT_EQ(copy->filename(), loose_copy_file_name(name, crc32_of(bytes_of("ORIGINAL")))) << name;
    made.insert(*copy);
    dir.write(copy->lexically_relative(dir.path()), "ESCRITO POR " + name);
  }
  EXPECT_EQ(made.size(), names.size());
}
#endif

TEST(WorkingCopies, SameOriginalGetsTheSameCopyAndItsBytesOnceWritten) {
  test::TempDir dir;
  WorkingCopies copies(dir / "saves");
  Content first{1, "juegos/juego.tap", bytes_of("ORIGINAL"), {}};
  ASSERT_EQ(copies.open_working_copy(first), false);
  const fs::path copy = dir / "saves" / working_copy_file_name("juego.tap", crc32_of(bytes_of("ORIGINAL")));
  EXPECT_EQ(copies.copy_of(0, "juegos/juego.tap"), copy);
  dir.write(copy.lexically_relative(dir.path()), "ESCRITO");

  Content again{1, "juegos/juego.tap", bytes_of("ORIGINAL"), {}};
  ASSERT_EQ(copies.open_working_copy(again), true);
  EXPECT_EQ(again.bytes, bytes_of("ESCRITO"));
}

TEST(WorkingCopies, DifferentNamesOrBytesGetDifferentCopies) {
  test::TempDir dir;
  WorkingCopies copies(dir.path());
  Content a{1, "a.tap", bytes_of("X"), {}};
  Content b{1, "a.tap", bytes_of("Y"), {}};
  Content c{1, "c.tap", bytes_of("X"), {}};
  for (Content* content : {&a, &b, &c}) ASSERT_TRUE(copies.open_working_copy(*content));
  copies.place(0, "a.tap");  // b, opened last under that name
  copies.place(1, "c.tap");
  EXPECT_NE(copies.copy_of(0, "a.tap"), copies.copy_of(1, "c.tap"));
  EXPECT_EQ(copies.copy_of(0, "a.tap")->filename(), working_copy_file_name("a.tap", crc32_of(bytes_of("Y"))));
}

// A folder at the copy's place, or a link that leads to one, is not read; a link to a
// file is the user's copy kept elsewhere, and is read.
TEST(WorkingCopies, OnlyAFileOrALinkToOneAtTheCopysPlaceIsRead) {
  test::TempDir dir;
  WorkingCopies copies(dir.path());
  const std::string folder_name = working_copy_file_name("carpeta.tap", crc32_of(bytes_of("A")));
  fs::create_directories(dir / folder_name);
  Content in_folder{1, "carpeta.tap", bytes_of("A"), {}};
  EXPECT_EQ(copies.open_working_copy(in_folder), false);
  EXPECT_EQ(in_folder.bytes, bytes_of("A"));

  fs::create_symlink(dir / folder_name, dir / working_copy_file_name("a-carpeta.tap", crc32_of(bytes_of("C"))));
  Content to_folder{1, "a-carpeta.tap", bytes_of("C"), {}};
  EXPECT_EQ(copies.open_working_copy(to_folder), false);
  EXPECT_EQ(to_folder.bytes, bytes_of("C"));

  const fs::path target = dir.write("otro.bin", "GUARDADO");
  fs::create_symlink(target, dir / working_copy_file_name("enlace.tap", crc32_of(bytes_of("B"))));
  Content linked{1, "enlace.tap", bytes_of("B"), {}};
  EXPECT_EQ(copies.open_working_copy(linked), true);
  EXPECT_EQ(linked.bytes, bytes_of("GUARDADO"));
}

TEST(WorkingCopies, AFileFromTheSavesFolderIsItsOwnCopy) {
  test::TempDir dir;
  WorkingCopies copies(dir / "saves");
  const fs::path own = dir.write("saves/juego [00000001].tap", "PROPIO");
  Content content{1, "juego [00000001].tap", bytes_of("PROPIO"), own};
  EXPECT_EQ(copies.open_working_copy(content), false);
  EXPECT_EQ(copies.copy_of(0, content.name), own);
}

TEST(WorkingCopies, NewMediumNamesSkipTakenNames) {
  test::TempDir dir;
  WorkingCopies copies(dir.path());
  dir.write("Cinta nueva 1.tap", "");
  EXPECT_EQ(copies.new_medium_name("Cinta nueva", "tap"), "Cinta nueva 2.tap");
  EXPECT_EQ(copies.new_medium_name("Cinta nueva", "tap"), "Cinta nueva 3.tap");
  EXPECT_EQ(copies.copy_of(0, "Cinta nueva 2.tap"), dir / "Cinta nueva 2.tap");
  EXPECT_EQ(copies.new_medium_name("Disco nuevo", "dsk"), "Disco nuevo 1.dsk");
  for (const char* extension : {"../x", "a/b", "a\\b", "c:d"}) {
    EXPECT_EQ(copies.new_medium_name("Cinta nueva", extension), std::nullopt) << extension;
  }
}

// Two runs on the same original: the copy stays the first run's for as long as it runs,
// the second gets a copy of its own and is told which one it passed over.
TEST(WorkingCopies, ACopyAnotherRunHoldsIsPassedOver) {
  test::TempDir dir;
  const uint32_t crc = crc32_of(bytes_of("ORIGINAL"));
  const fs::path own = dir / working_copy_file_name("juego.dsk", crc);
  const fs::path second_copy = dir / working_copy_file_name("juego.dsk", crc, 2);
  dir.write(own.filename(), "DEL PRIMERO");
  auto first = std::make_unique<WorkingCopies>(dir.path());
  Content a{2, "juego.dsk", bytes_of("ORIGINAL"), {}};
  ASSERT_EQ(first->open_working_copy(a), true);
  EXPECT_EQ(first->copy_held_elsewhere(), std::nullopt);
  EXPECT_TRUE(fs::exists(lock_path_of(own)));

  WorkingCopies second(dir.path());
  Content b{2, "juego.dsk", bytes_of("ORIGINAL"), {}};
  ASSERT_EQ(second.open_working_copy(b), false);
  EXPECT_EQ(b.bytes, bytes_of("ORIGINAL"));
  EXPECT_EQ(second.copy_of(0, "juego.dsk"), second_copy);
  EXPECT_EQ(second.copy_held_elsewhere(), own);
  // The copy itself, opened from the saves folder, is passed over the same way.
  Content direct{2, own.filename().string(), bytes_of("DEL PRIMERO"), own};
  ASSERT_TRUE(second.open_working_copy(direct));
  EXPECT_EQ(second.copy_held_elsewhere(), own);
  EXPECT_NE(second.copy_of(1, own.filename().string()), own);
  // Blank media another run has named are skipped too.
  EXPECT_EQ(first->new_medium_name("Disco nuevo", "dsk"), "Disco nuevo 1.dsk");
  EXPECT_EQ(second.new_medium_name("Disco nuevo", "dsk"), "Disco nuevo 2.dsk");

  // Once the first run ends its lock is gone, and so is its lock file.
  first.reset();
  EXPECT_FALSE(fs::exists(lock_path_of(own)));
  WorkingCopies third(dir.path());
  Content c{2, "juego.dsk", bytes_of("ORIGINAL"), {}};
  ASSERT_EQ(third.open_working_copy(c), true);
  EXPECT_EQ(c.bytes, bytes_of("DEL PRIMERO"));
  EXPECT_EQ(third.copy_held_elsewhere(), std::nullopt);
}

TEST(WorkingCopies, SavMemoryLiesBesideTheCopy) {
  EXPECT_EQ(sav_path_of("/s/juego [1a2b3c4d].rom"), fs::path("/s/juego [1a2b3c4d].sav"));
  EXPECT_EQ(sav_path_of("/s/sin [00000000]"), fs::path("/s/sin [00000000].sav"));
}

}  // namespace
}  // namespace plena

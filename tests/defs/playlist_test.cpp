/*
 * Checks .m3u playlists: recognising one by name, turning its lines into content entries, and
 * showing an entry's name. read_playlist cleans each line and resolves relative entries against
 * the list's own folder. A list that cannot be used gives an error with a kind and a message in
 * place of entries. The lists are written to temporary folders that the tests do not share.
 */
#include <gtest/gtest.h>

#include <string>

#include "defs/content_file.hpp"
#include "support/temp_dir.hpp"

namespace plena {
namespace {

using test::TempDir;

std::string message_for(const std::filesystem::path& list, std::string_view text) {
  return list.string() + ": " + std::string(text);
}

TEST(IsPlaylist, LooksAtTheExtensionInAnyCase) {
  EXPECT_TRUE(is_playlist("juegos/lista.m3u"));
  EXPECT_TRUE(is_playlist("LISTA.M3U"));
  // A name that is just a leading dot and letters has no extension under std::filesystem rules.
  EXPECT_FALSE(is_playlist(".m3u"));
  EXPECT_FALSE(is_playlist("lista.m3u8"));
  EXPECT_FALSE(is_playlist("m3u"));
  EXPECT_FALSE(is_playlist("lista.m3u.zip"));
}

TEST(ReadPlaylist, SkipsCommentsAndBlanksAndJoinsTheListFolder) {
  TempDir dir;
  // Of the five lines only two count: the # lines and the blank one are skipped, and the spaces
  // and tab around disk2.dsk are trimmed.
  const auto list = dir.write("juego/discos.m3u", "# Juego\n\ndisk1.dsk\n   disk2.dsk \t\n#EXTINF:0,x\n");
  const auto read = read_playlist(list);
  ASSERT_TRUE(read.has_value()) << read.error().message;
  EXPECT_EQ(read->list_path, list);
  ASSERT_EQ(read->entries.size(), 2u);
  EXPECT_EQ(read->entries[0].path, dir / "juego" / "disk1.dsk");
  EXPECT_EQ(read->entries[1].path, dir / "juego" / "disk2.dsk");
  EXPECT_TRUE(read->entries[0].member.empty());
  EXPECT_TRUE(read->entries[1].member.empty());
}

TEST(ReadPlaylist, WindowsListsReadTheSame) {
  TempDir dir;
  // Carries a UTF-8 byte order mark, CRLF endings, backslashes and a leading tab, none of which
  // may reach the paths. The literal is split after the mark because the d of discos is a hex
  // digit and would be read as part of the \xBF escape.
  const auto windows = dir.write("a.m3u",
                                 "\xEF\xBB\xBF"
                                 "discos\\lado a.dsk\r\n\tdiscos\\lado b.dsk\r\n");
  const auto plain = dir.write("b.m3u", "discos/lado a.dsk\ndiscos/lado b.dsk");
  const auto a = read_playlist(windows);
  const auto b = read_playlist(plain);
  ASSERT_TRUE(a.has_value() && b.has_value());
  ASSERT_EQ(a->entries.size(), 2u);
  ASSERT_EQ(b->entries.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(a->entries[i].path, b->entries[i].path);
  EXPECT_EQ(a->entries[0].path, dir / "discos/lado a.dsk");
}

TEST(ReadPlaylist, AbsoluteEntriesStayAsTheyAre) {
  TempDir dir;
  const auto list = dir.write("l.m3u", "/juegos/x.tap\nx.tap\n");
  const auto read = read_playlist(list);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->entries[0].path, std::filesystem::path("/juegos/x.tap"));
  EXPECT_EQ(read->entries[1].path, dir / "x.tap");
}

TEST(ReadPlaylist, TakesUpTo255Entries) {
  TempDir dir;
  std::string lines;
  for (int i = 0; i < 255; ++i) lines += "d" + std::to_string(i) + ".dsk\n";
  const auto full = dir.write("full.m3u", lines);
  const auto read = read_playlist(full);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->entries.size(), 255u);
  EXPECT_EQ(read->entries.back().path, dir / "d254.dsk");
}

TEST(ReadPlaylist, UnusableListsFailWithKindOneAfterTheListPath) {
  TempDir dir;
  std::string too_many;
  for (int i = 0; i < 256; ++i) too_many += "d" + std::to_string(i) + ".dsk\n";
  struct Case {
    std::string name;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"vacia.m3u", "# solo comentarios\n\n  \r\n", "la lista no nombra ningun archivo"},
      {"nada.m3u", "", "la lista no nombra ningun archivo"},
      {"anidada.m3u", "a.dsk\notra.M3U\n", "una lista .m3u no puede nombrar otra"},
      {"larga.m3u", too_many, "la lista tiene mas de 255 archivos"},
      {"latin1.m3u",
       "a.dsk\n# c\ncasta\xF1"
       "a.tap\n",
       "la linea 3 no es texto UTF-8 valido"},
      {"nulo.m3u", std::string("a.dsk\nok.tap\0evil\n", 18), "la linea 2 tiene un byte nulo"},
  };
  for (const Case& c : cases) {
    const auto list = dir.write(c.name, c.text);
    const auto read = read_playlist(list);
    ASSERT_FALSE(read.has_value()) << c.name;
    EXPECT_EQ(read.error().kind, 1) << c.name;
    EXPECT_EQ(read.error().message, message_for(list, c.message)) << c.name;
  }
}

TEST(ReadPlaylist, FileProblemsKeepTheFileErrorText) {
  TempDir dir;
  const auto missing = read_playlist(dir / "no.m3u");
  ASSERT_FALSE(missing.has_value());
  // A missing file is kind 0; a list that was found but cannot be used is kind 1.
  EXPECT_EQ(missing.error().kind, 0);
  EXPECT_EQ(missing.error().message, "no existe el archivo: " + (dir / "no.m3u").string());

  // 65537 bytes of # form a single comment line, so without the size check this would fail as a
  // list that names no file.
  const auto big = dir.write("grande.m3u", std::string(0x10001, '#'));
  const auto too_large = read_playlist(big);
  ASSERT_FALSE(too_large.has_value());
  EXPECT_EQ(too_large.error().kind, 1);
  EXPECT_EQ(too_large.error().message, "archivo demasiado grande: " + big.string());
}

TEST(ContentDisplayName, ShowsTheLastComponent) {
  // The member inside an archive wins when there is one; otherwise the path is used, with slash
  // and backslash both taken as separators.
  EXPECT_EQ(content_display_name({"juego.zip", "disks/side a.dsk"}), "side a.dsk");
  EXPECT_EQ(content_display_name({"juego.zip", "disk1.dsk"}), "disk1.dsk");
  EXPECT_EQ(content_display_name({"C:\\games\\x.tap", ""}), "x.tap");
  EXPECT_EQ(content_display_name({"/juegos/y.tap", ""}), "y.tap");
}

}  // namespace
}  // namespace plena

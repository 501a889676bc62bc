#include "util/file_io.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "support/temp_dir.hpp"
#include "util/path_text.hpp"

namespace plena {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::vector<std::uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

TEST(ReadFile, ReadsWholeFileUpToTheLimit) {
  TempDir dir;
  const auto path = dir.write("x.bin", std::string_view("abcd"));
  auto exact = read_file(path, 4);
  ASSERT_TRUE(exact.has_value());
  EXPECT_EQ(*exact, bytes_of("abcd"));

  auto over = read_file(path, 3);
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error().kind, FileErrorKind::too_large);
  EXPECT_EQ(over.error().message, "archivo demasiado grande: " + path_to_utf8(path));
}

TEST(ReadFile, EmptyFileGivesEmptyVector) {
  TempDir dir;
  auto got = read_file(dir.write("vacio", std::string_view()), 0);
  ASSERT_TRUE(got.has_value());
  EXPECT_TRUE(got->empty());
}

TEST(ReadFile, MissingFileFolderAndLinkLoopAreKindMissingAndSaySo) {
  TempDir dir;
  std::vector<std::pair<fs::path, std::string>> cases = {{dir / "no-esta.tap", "no existe el archivo: "},
                                                         {dir.path(), "es una carpeta, no un archivo: "}};
#ifndef _WIN32
  fs::create_directory_symlink(dir.path(), dir / "enlace");
  fs::create_symlink(dir / "bucle.tap", dir / "bucle.tap");
  cases.push_back({dir / "enlace", "es una carpeta, no un archivo: "});
  cases.push_back({dir / "bucle.tap", "el enlace da vueltas sin llegar a un archivo: "});
#endif
  for (const auto& [path, text] : cases) {
    auto got = read_file(path, 100);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().kind, FileErrorKind::missing);
    EXPECT_EQ(got.error().message, text + path_to_utf8(path));
  }
}

#ifndef _WIN32
// File names on POSIX are bytes: a name in another code page must give an error message,
// not an exception from the UTF-8 conversion.
TEST(ReadFile, NameThatIsNotUnicodeGivesAMessage) {
  TempDir dir;
  const fs::path path = dir.path() / fs::path(std::string("casta\xF1"
                                                          "a.rom"));
  auto got = read_file(path, 100);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().kind, FileErrorKind::missing);
  EXPECT_TRUE(got.error().message.ends_with("casta\u00f1a.rom")) << got.error().message;
}
#endif

TEST(ReadFile, HardCapHoldsWhateverTheLimit) {
  TempDir dir;
  const auto path = dir / "grande.bin";
  dir.write("grande.bin", std::string_view());
  fs::resize_file(path, max_read_size + 1);  // sparse: costs no disk
  auto got = read_file(path, UINT64_MAX);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().kind, FileErrorKind::too_large);
}

TEST(WriteFile, CreatesMissingFoldersAndReplacesContent) {
  TempDir dir;
  const auto path = dir / "a" / "b" / "c.bin";
  ASSERT_TRUE(write_file(path, std::string_view("primero")).has_value());
  EXPECT_EQ(test::read_text(path), "primero");
  ASSERT_TRUE(write_file(path, std::string_view("dos")).has_value());
  EXPECT_EQ(test::read_text(path), "dos");
  ASSERT_TRUE(write_file(path, std::span<const std::uint8_t>()).has_value());
  EXPECT_EQ(fs::file_size(path), 0u);
  EXPECT_FALSE(fs::exists(dir / "a" / "b" / "c.bin.tmp"));
}

TEST(WriteFile, FileInPlaceOfAFolderFailsNamingTheTarget) {
  TempDir dir;
  dir.write("a", std::string_view("soy un archivo"));
  const auto path = dir / "a" / "c.bin";
  auto got = write_file(path, std::string_view("x"));
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().kind, FileErrorKind::unwritable);
  EXPECT_EQ(got.error().message, "no se pudo escribir: " + path_to_utf8(path));
  EXPECT_EQ(test::read_text(dir / "a"), "soy un archivo");
}

TEST(WriteFile, FailedRenameKeepsTheTargetAndLeavesNoTemporary) {
  TempDir dir;
  // A non-empty folder cannot be replaced by a file.
  dir.write("destino/dentro.txt", std::string_view("previo"));
  auto got = write_file(dir / "destino", std::string_view("nuevo"));
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().kind, FileErrorKind::unwritable);
  EXPECT_EQ(test::read_text(dir / "destino" / "dentro.txt"), "previo");
  EXPECT_FALSE(fs::exists(dir / "destino.tmp"));
}

TEST(WriteFile, BlockedTemporaryKeepsThePreviousFile) {
  TempDir dir;
  const auto path = dir.write("juego.sav", std::string_view("previo"));
  dir.write("juego.sav.tmp/ajeno", std::string_view("de otro"));
  auto got = write_file(path, std::string_view("nuevo"));
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().kind, FileErrorKind::unwritable);
  EXPECT_EQ(test::read_text(path), "previo");
  EXPECT_EQ(test::read_text(dir / "juego.sav.tmp" / "ajeno"), "de otro");  // not ours to remove
}

#ifndef _WIN32
// A write that fails half-way (here the file size limit, which binds root as well).
TEST(WriteFile, FailedWriteKeepsThePreviousFileAndLeavesNoTemporary) {
  TempDir dir;
  const auto path = dir.write("juego.sav", std::string_view("previo"));
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  auto got = write_file(path, std::string(100000, 'n'));
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().kind, FileErrorKind::unwritable);
  EXPECT_EQ(test::read_text(path), "previo");
  EXPECT_FALSE(fs::exists(dir / "juego.sav.tmp"));
}
#endif

TEST(MakeFileError, JoinsTextAndPath) {
  const auto e = make_file_error(FileErrorKind::unreadable, fs::path("juegos") / "x.tap", "no se pudo leer");
  EXPECT_EQ(e.kind, FileErrorKind::unreadable);
  EXPECT_EQ(e.message, "no se pudo leer: juegos/x.tap");
}

}  // namespace
}  // namespace plena

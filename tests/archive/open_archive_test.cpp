/*
 * Exercises archive opening from path to reader: the file name's extension alone picks zip or 7z,
 * then the path and the file's size are checked, and the chosen reader parses the bytes. Error
 * kinds and exact Spanish messages are pinned, so rewording a message breaks these tests. The real
 * archives come from the zip and 7z command-line tools, which must be installed.
 */
#include <gtest/gtest.h>

#include "archive/archive.hpp"
#include "archive/archive_fixtures.hpp"
#include "support/temp_dir.hpp"

namespace plena::archive {
namespace {

using test::Bytes;
using test::bytes_of;

TEST(ArchiveKindOf, OnlyTheFileNameDecides) {
  const struct {
    const char* path;
    std::optional<ArchiveKind> kind;
  } cases[] = {
      {"juegos/a.zip", ArchiveKind::zip},
      {"archivo.ZIP", ArchiveKind::zip},
      {"x.7Z", ArchiveKind::seven_zip},
      {"archivo.zip.bak", std::nullopt},
      {".zip", std::nullopt},
      {"a.zip/dentro", std::nullopt},
      {"nada.", std::nullopt},
      {"sin_extension", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(archive_kind_of(c.path), c.kind) << c.path;
}

TEST(OpenArchive, OpensBothKindsByExtension) {
  test::TempDir dir;
  dir.write("src/a.rom", bytes_of("contenido"));
  ASSERT_TRUE(test::run_quiet("cd " + test::quoted(dir / "src") + " && zip -q ../A.ZIP a.rom && 7z a ../a.7z a.rom"));
  for (const char* name : {"A.ZIP", "a.7z"}) {
    auto archive = open_archive(dir / name, ArchiveLimits{});
    ASSERT_TRUE(archive) << archive.error().message;
    EXPECT_EQ((*archive)->read(0).value(), bytes_of("contenido"));
    // Index 5 is past the single member. The message starts with the full path given to
    // open_archive.
    EXPECT_EQ((*archive)->read(5).error().message, (dir / name).string() + ": miembro inexistente");
  }
}

TEST(OpenArchive, FailuresBeforeParsing) {
  test::TempDir dir;
  const auto tape = dir.write("juego.tap", bytes_of("x"));
  // The same 100 bytes meet two limits: 99 refuses the file by size, while 100 lets it through to
  // the zip reader, which finds no directory. The size limit is therefore inclusive.
  const auto big = dir.write("grande.zip", Bytes(100, 0));
  std::filesystem::create_directories(dir / "carpeta.zip");
  const struct {
    std::filesystem::path path;
    ArchiveLimits limits;
    ArchiveErrorKind kind;
    std::string message;
  } cases[] = {
      {tape, {}, ArchiveErrorKind::not_found, tape.string() + ": no es un contenedor .zip ni .7z"},
      {dir / "nada.zip", {}, ArchiveErrorKind::not_found, "no existe el archivo: " + (dir / "nada.zip").string()},
      {dir / "carpeta.zip",
       {},
       ArchiveErrorKind::not_found,
       "es una carpeta, no un archivo: " + (dir / "carpeta.zip").string()},
      {big, {99, 0x4000000, 0x10000}, ArchiveErrorKind::too_large, "archivo demasiado grande: " + big.string()},
      {big,
       {100, 0x4000000, 0x10000},
       ArchiveErrorKind::invalid,
       big.string() + ": no es un .zip (sin directorio central)"},
  };
  for (const auto& c : cases) {
    auto archive = open_archive(c.path, c.limits);
    ASSERT_FALSE(archive) << c.path;
    EXPECT_EQ(archive.error().kind, c.kind) << c.path;
    EXPECT_EQ(archive.error().message, c.message);
  }
}

}  // namespace
}  // namespace plena::archive

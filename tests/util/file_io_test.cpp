#include "util/file_io.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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
  // The byte that is not UTF-8 is shown escaped, as every printed name is.
  EXPECT_TRUE(got.error().message.ends_with("casta\\xf1a.rom")) << got.error().message;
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
  EXPECT_TRUE(test::temporaries_of(path).empty());
}

TEST(WriteFile, FileInPlaceOfAFolderFailsNamingTheTargetAndTheReason) {
  TempDir dir;
  dir.write("a", std::string_view("soy un archivo"));
  const auto path = dir / "a" / "c.bin";
  auto got = write_file(path, std::string_view("x"));
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().kind, FileErrorKind::unwritable);
  EXPECT_EQ(got.error().message, "no se pudo escribir: " + path_to_utf8(path));
  EXPECT_EQ(file_error_text(got.error()),
            "no se pudo escribir: " + path_to_utf8(path) + ": una parte de la ruta no es una carpeta");
  EXPECT_EQ(test::read_text(dir / "a"), "soy un archivo");
}

TEST(WriteFile, FailedRenameKeepsTheTargetAndLeavesNoTemporary) {
  TempDir dir;
  // A non-empty folder cannot be replaced by a file.
  dir.write("destino/dentro.txt", std::string_view("previo"));
  auto got = write_file(dir / "destino", std::string_view("nuevo"));
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().kind, FileErrorKind::unwritable);
  EXPECT_EQ(got.error().reason, "en su lugar hay una carpeta");
  EXPECT_EQ(test::read_text(dir / "destino" / "dentro.txt"), "previo");
  EXPECT_TRUE(test::temporaries_of(dir / "destino").empty());
}

#ifndef _WIN32
// A write that fails half-way (here the file size limit, which binds root as well).
TEST(WriteFile, FailedWriteKeepsThePreviousFileAndLeavesNoTemporary) {
  TempDir dir;
  const auto path = dir.write("juego.sav", std::string_view("previo"));
  std::expected<void, FileError> got;
  {
    test::FileSizeLimit limit(16);
    got = write_file(path, std::string(100000, 'n'));
  }
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().kind, FileErrorKind::unwritable);
  EXPECT_EQ(got.error().reason, "el archivo pasa del limite de tamano del sistema");
  EXPECT_EQ(test::read_text(path), "previo");
  EXPECT_TRUE(test::temporaries_of(path).empty());
}
#endif

// The system's calls, each written down as it is made, and the one named in `refuse`
// answered with an error instead.
class RecordedCalls : public FileWriteCalls {
 public:
  std::vector<std::string> seen;
  std::string refuse;
  std::errc refusal = std::errc::io_error;

  std::error_code create(const fs::path& path) override {
    return step("create " + path.filename().string(), [&] { return real_.create(path); });
  }
  std::error_code write(std::span<const std::uint8_t> bytes) override {
    return step("write", [&] { return real_.write(bytes); });
  }
  std::error_code flush() override {
    return step("flush", [&] { return real_.flush(); });
  }
  std::error_code close() override {
    return step("close", [&] { return real_.close(); });
  }
  std::error_code replace(const fs::path& from, const fs::path& to) override {
    return step("replace " + from.filename().string() + " " + to.filename().string(),
                [&] { return real_.replace(from, to); });
  }
  std::error_code flush_folder(const fs::path& folder) override {
    return step("flush_folder " + folder.string(), [&] { return real_.flush_folder(folder); });
  }

 private:
  template <typename Call>
  std::error_code step(std::string what, Call call) {
    seen.push_back(what);
    if (what.substr(0, what.find(' ')) == refuse) return std::make_error_code(refusal);
    return call();
  }
  SystemFileCalls real_;
};

// Either the old file or the new one after a power loss: the new file's bytes reach the
// disk before the rename makes them the target, and the rename itself after it.
TEST(WriteFile, FlushesTheNewFileBeforeTheRenameAndTheFolderAfterIt) {
  TempDir dir;
  const auto path = dir.write("config/global.json", std::string_view("viejo"));
  RecordedCalls calls;
  ASSERT_TRUE(write_file(path, std::span<const std::uint8_t>(bytes_of("nuevo")), calls).has_value());
  ASSERT_EQ(calls.seen.size(), 6u);
  const std::string temp = calls.seen[0].substr(std::string("create ").size());
  EXPECT_TRUE(is_temporary_name_of(temp, "global.json")) << temp;
  EXPECT_EQ(calls.seen,
            (std::vector<std::string>{"create " + temp, "write", "flush", "close", "replace " + temp + " global.json",
                                      "flush_folder " + (dir / "config").string()}));
  EXPECT_EQ(test::read_text(path), "nuevo");
  EXPECT_TRUE(test::temporaries_of(path).empty());
}

// A flush that fails is a failed write like any other, with the system's reason; up to
// the rename the old file stays as it was, and no temporary is left.
TEST(WriteFile, EachFailingStepIsAFailedWrite) {
  struct Case {
    const char* refuse;
    std::errc refusal;
    const char* reason;
    const char* target_after;
  };
  const Case cases[] = {
      {"create", std::errc::permission_denied, "permiso denegado", "viejo"},
      {"write", std::errc::no_space_on_device, "no queda espacio en el disco", "viejo"},
      {"flush", std::errc::io_error, "error de entrada y salida del disco", "viejo"},
      {"close", std::errc::io_error, "error de entrada y salida del disco", "viejo"},
      {"replace", std::errc::read_only_file_system, "el disco es de solo lectura", "viejo"},
      // The new file is in place, but whether it outlives a power loss is unknown.
      {"flush_folder", std::errc::io_error, "error de entrada y salida del disco", "nuevo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refuse);
    TempDir dir;
    const auto path = dir.write("juego.sav", std::string_view("viejo"));
    RecordedCalls calls;
    calls.refuse = c.refuse;
    calls.refusal = c.refusal;
    auto got = write_file(path, std::span<const std::uint8_t>(bytes_of("nuevo")), calls);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().kind, FileErrorKind::unwritable);
    EXPECT_EQ(file_error_text(got.error()), "no se pudo escribir: " + path_to_utf8(path) + ": " + c.reason);
    EXPECT_EQ(test::read_text(path), c.target_after);
    EXPECT_TRUE(test::temporaries_of(path).empty());
  }
}

// Two writers of one file at once (two runs saving one configuration) each write a
// temporary of their own: every write succeeds and the file is always one whole version.
TEST(WriteFile, WritersOfOneFileAtOnceNeverShareATemporary) {
  TempDir dir;
  const auto path = dir / "global.json";
  constexpr int writers = 4;
  constexpr int rounds = 100;
  std::atomic<int> failures{0};
  std::atomic<int> torn{0};
  {
    std::vector<std::jthread> threads;
    for (int w = 0; w < writers; ++w) {
      threads.emplace_back([&, w] {
        const std::string text(65536, static_cast<char>('a' + w));
        for (int round = 0; round < rounds; ++round) {
          if (!write_file(path, text)) ++failures;
          const std::string now = test::read_text(path);
          if (now.size() != text.size() || now.find_first_not_of(now.front()) != std::string::npos) ++torn;
        }
      });
    }
  }
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(torn, 0);
  EXPECT_TRUE(test::temporaries_of(path).empty());
}

TEST(WriteFile, TemporaryNamesAreTheTargetsWithAWriterAndANumber) {
  const std::string pid = std::to_string(current_process_id());
  struct Case {
    const char* name;
    bool temporary;
  };
  const Case cases[] = {
      {"global.json.tmp", false},       {"global.json.123-4.tmp", true}, {"global.json.1-99999.tmp", true},
      {"global.json", false},           {"global.json.-4.tmp", false},   {"global.json.12-.tmp", false},
      {"global.json.12-4x.tmp", false}, {"global.json.bak.tmp", false},  {"global.json.1-2.tmp.bak", false},
      {"otro.json.123-4.tmp", false},   {"global.json123-4.tmp", false}, {"xglobal.json.tmp", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_temporary_name_of(c.name, "global.json"), c.temporary) << c.name;

  TempDir dir;
  const auto path = dir / "global.json";
  RecordedCalls first;
  RecordedCalls second;
  ASSERT_TRUE(write_file(path, std::span<const std::uint8_t>(bytes_of("1")), first).has_value());
  ASSERT_TRUE(write_file(path, std::span<const std::uint8_t>(bytes_of("2")), second).has_value());
  EXPECT_NE(first.seen[0], second.seen[0]);
  EXPECT_TRUE(first.seen[0].starts_with("create global.json." + pid + "-")) << first.seen[0];
}

// What a crash left is never taken for the file; a later write of the same target
// removes it once its writer has ended, however new, and leaves alone whatever may still
// be at work or is not one of its temporaries: a file the user named "<target>.tmp" too.
TEST(WriteFile, LeftoverTemporariesOfTheTargetAreRemovedOnceTheirWriterEnded) {
  TempDir dir;
  const auto path = dir.write("juego.sav", std::string_view("previo"));
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
  // No system gives a process an id this large.
  const std::string ended = "99999999";
  const std::string running = std::to_string(current_process_id());
  const std::vector<std::string> stale = {"juego.sav." + ended + "-3.tmp"};
  const std::vector<std::string> kept_old = {"juego.sav.tmp", "juego.sav." + running + "-3.tmp",
                                             "otro.sav." + ended + "-3.tmp", "juego.sav.bak"};
  const std::vector<std::string> removed_new = {"juego.sav." + ended + "-4.tmp"};
  for (const auto& name : stale) fs::last_write_time(dir.write(name, std::string_view("medio")), old);
  for (const auto& name : kept_old) fs::last_write_time(dir.write(name, std::string_view("medio")), old);
  for (const auto& name : removed_new) dir.write(name, std::string_view("medio"));
  dir.write("juego.sav." + ended + "-1.tmp/ajeno", std::string_view("de otro"));
  fs::last_write_time(dir / ("juego.sav." + ended + "-1.tmp"), old);

  auto read = read_file(path, 100);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, bytes_of("previo"));
  ASSERT_TRUE(write_file(path, std::string_view("nuevo")).has_value());
  EXPECT_EQ(test::read_text(path), "nuevo");
  for (const auto& name : stale) EXPECT_FALSE(fs::exists(dir / name)) << name;
  for (const auto& name : kept_old) EXPECT_TRUE(fs::exists(dir / name)) << name;
  for (const auto& name : removed_new) EXPECT_FALSE(fs::exists(dir / name)) << name;
  EXPECT_EQ(test::read_text(dir / ("juego.sav." + ended + "-1.tmp") / "ajeno"), "de otro");  // not ours to remove
}

TEST(MakeFileError, JoinsTextAndPath) {
  const auto e = make_file_error(FileErrorKind::unreadable, fs::path("juegos") / "x.tap", "no se pudo leer");
  EXPECT_EQ(e.kind, FileErrorKind::unreadable);
  EXPECT_EQ(e.message, "no se pudo leer: juegos/x.tap");
}

}  // namespace
}  // namespace plena

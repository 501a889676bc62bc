/*
 * Drives open_trace and the file it opens through a sink, then reads the result back from disk.
 * The tests share one pattern: an empty optional and a sink go in, the sink is called, and close()
 * reports whether the writing succeeded. A missing path or a failed opening must leave the
 * caller's sink as it was.
 */
#include "app/trace_file.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"
#include "support/testdata.hpp"

namespace plena::cli {
namespace {

TEST(TraceFile, WithoutAPathNothingChanges) {
  std::optional<TraceFile> file;
  bool called = false;
  TraceSink sink = [&called](std::string_view) { called = true; };
  ASSERT_TRUE(open_trace(std::nullopt, file, sink).has_value());
  EXPECT_FALSE(file.has_value());
  sink("x");
  EXPECT_TRUE(called);
}

TEST(TraceFile, EachLineEndsWithOneLineFeedAndAnOldFileIsTruncated) {
  test::TempDir dir;
  const auto path = dir.write("t.txt", "old contents that must go\r\n");
  std::optional<TraceFile> file;
  TraceSink sink;
  ASSERT_TRUE(open_trace(path, file, sink).has_value());
  sink("FRAME=000001 TICK=0000069888 VCRC=0badf00d");
  // An empty line still produces its line feed, so the expected text has two in a row.
  sink("");
  sink("second");
  ASSERT_TRUE(file->close());
  EXPECT_EQ(test::read_text(path), "FRAME=000001 TICK=0000069888 VCRC=0badf00d\n\nsecond\n");
}

TEST(TraceFile, AnUnusedFileIsStillTruncated) {
  test::TempDir dir;
  const auto path = dir.write("t.txt", "old");
  std::optional<TraceFile> file;
  TraceSink sink;
  ASSERT_TRUE(open_trace(path, file, sink).has_value());
  ASSERT_TRUE(file->close());
  EXPECT_EQ(test::read_text(path), "");
}

TEST(TraceFile, AMissingFolderFailsWithThePathAndLeavesTheSink) {
  test::TempDir dir;
  const auto path = dir / "no-such-folder" / "t.txt";
  // Two ways to fail: a parent folder that is absent, and a path that is itself a folder.
  for (const auto& bad : {path, dir.path()}) {
    std::optional<TraceFile> file;
    bool called = false;
    TraceSink sink = [&called](std::string_view) { called = true; };
    const auto result = open_trace(bad, file, sink);
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().starts_with(bad.string() + ": ")) << result.error();
    sink("x");
    EXPECT_TRUE(called);
  }
  // The failed opening must not create the absent folder either.
  EXPECT_FALSE(std::filesystem::exists(path.parent_path()));
}

TEST(TraceFile, AFailedWriteShowsWhenClosed) {
  if (access("/dev/full", W_OK) != 0) PLENA_SKIP_ABSENT() << "no /dev/full";
  std::optional<TraceFile> file;
  TraceSink sink;
  ASSERT_TRUE(open_trace(std::filesystem::path("/dev/full"), file, sink).has_value());
  // The sink reports nothing to its caller, so the refusal must be remembered until close()
  // returns false.
  for (int i = 0; i < 10; ++i) sink("a line that the device will refuse");
  EXPECT_FALSE(file->close());
}

}  // namespace
}  // namespace plena::cli

/*
 * Checks write_capture, which turns a frame and a JSON record into a .bmp and a .json under one
 * path prefix. Each test works in its own temporary folder, builds its input with grey_frame and
 * headless_record, and then reads back the files or the error text. The failure tests also look at
 * what is left in the folder, because a capture has to leave both files or neither. The last test
 * hands in its own FileWriteCalls, so that the failure falls on the second rename, after one file
 * already has its name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "session/frame_image.hpp"
#include "support/temp_dir.hpp"
#include "tools/capture.hpp"
#include "util/file_write_calls.hpp"

namespace plena {
namespace {

// Rows carry no padding: a 4x3 frame has a pitch of 16 and 48 bytes of pixels, each 0x80. The
// product is taken in 64 bits so that a large size does not wrap.
VideoFrame grey_frame(uint32_t width, uint32_t height) {
  VideoFrame f;
  f.width = width;
  f.height = height;
  f.pitch = width * 4;
  f.pixel_format = 1;
  f.pixels.assign(uint64_t{f.pitch} * height, 0x80);
  return f;
}

// A file that cannot be opened gives an empty vector, since the stream is then at its end from the
// start. The last test counts on this when there is no earlier capture to read.
std::vector<uint8_t> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The record is an ordered_json because the plain json type sorts its keys; the order of these
// lines is the order of the expected text in the first test.
nlohmann::ordered_json headless_record() {
  nlohmann::ordered_json record;
  record["machine"] = "test-pattern";
  record["frames"] = 100;
  record["width"] = 320;
  record["height"] = 240;
  record["video_crc32"] = "0a1b2c3d";
  record["audio_crc32"] = "00000000";
  record["audio_samples"] = 176400;
  record["sample_rate"] = 44100;
  record["channels"] = 2;
  record["stop"] = "frames";
  return record;
}

TEST(WriteCapture, WritesTheBmpAndTheRecordInInsertionOrder) {
  test::TempDir dir;
  const VideoFrame frame = grey_frame(4, 3);
  // Nothing here makes the folder "sub", so write_capture has to create it.
  const auto prefix = dir / "sub" / "captura";
  ASSERT_TRUE(write_capture(prefix, frame, headless_record()).has_value());
  EXPECT_EQ(read_bytes(dir / "sub" / "captura.bmp"), *encode_bmp(frame));
  EXPECT_EQ(test::read_text(dir / "sub" / "captura.json"),
            "{\n"
            "  \"machine\": \"test-pattern\",\n"
            "  \"frames\": 100,\n"
            "  \"width\": 320,\n"
            "  \"height\": 240,\n"
            "  \"video_crc32\": \"0a1b2c3d\",\n"
            "  \"audio_crc32\": \"00000000\",\n"
            "  \"audio_samples\": 176400,\n"
            "  \"sample_rate\": 44100,\n"
            "  \"channels\": 2,\n"
            "  \"stop\": \"frames\"\n"
            "}\n");
  EXPECT_TRUE(test::temporaries_of(dir / "sub" / "captura.json").empty());
}

TEST(WriteCapture, NonAsciiTextStaysUtf8) {
  test::TempDir dir;
  nlohmann::ordered_json record;
  record["machine"] = "máquina";
  ASSERT_TRUE(write_capture(dir / "c", grey_frame(1, 1), record).has_value());
  EXPECT_EQ(test::read_text(dir / "c.json"), "{\n  \"machine\": \"máquina\"\n}\n");
}

TEST(WriteCapture, AnUnusableFrameWritesNothing) {
  test::TempDir dir;
  VideoFrame frame = grey_frame(2, 2);
  // Sizes and pixels still fit a 4-byte format, so the format number alone is the reason for the
  // refusal.
  frame.pixel_format = 3;
  auto result = write_capture(dir / "c", frame, headless_record());
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "no se pudo generar la captura: cuadro de video invalido o formato de pixel desconocido");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(WriteCapture, WriteFailuresGiveTheFileError) {
  test::TempDir dir;
  dir.write("ocupado", std::string_view("x"));  // a file where the folder should be
  auto result = write_capture(dir / "ocupado" / "c", grey_frame(1, 1), headless_record());
  ASSERT_FALSE(result.has_value());
  // With a start position of 0, rfind matches only at the beginning; the rest of the message is
  // left open.
  EXPECT_EQ(result.error().rfind("no se pudo escribir", 0), 0u) << result.error();
  EXPECT_FALSE(std::filesystem::exists(dir / "ocupado" / "c.json"));

  // A folder in the place of the JSON file: no picture without its record either.
  std::filesystem::create_directories(dir / "d" / "c.json");
  auto json_failed = write_capture(dir / "d" / "c", grey_frame(1, 1), headless_record());
  ASSERT_FALSE(json_failed.has_value());
  // Nothing stands in the way of the BMP here, so its absence shows that a failed record takes the
  // picture with it.
  EXPECT_FALSE(std::filesystem::exists(dir / "d" / "c.bmp"));
  EXPECT_TRUE(test::temporaries_of(dir / "d" / "c.bmp").empty());
}

// The system's calls, but the rename that names the second file fails.
class SecondRenameFails final : public FileWriteCalls {
 public:
  std::error_code create(const std::filesystem::path& path) override { return system.create(path); }
  std::error_code keep_permissions(const std::filesystem::path& target) override {
    return system.keep_permissions(target);
  }
  std::error_code write(std::span<const std::uint8_t> bytes) override { return system.write(bytes); }
  std::error_code flush() override { return system.flush(); }
  std::error_code close() override { return system.close(); }
  std::error_code replace(const std::filesystem::path& from, const std::filesystem::path& to) override {
    // The failing call returns without touching the disk. Later calls go through again, which lets
    // write_capture undo its first rename.
    if (++renames == 2) return std::make_error_code(std::errc::no_space_on_device);
    return system.replace(from, to);
  }
  std::error_code flush_folder(const std::filesystem::path& folder) override { return system.flush_folder(folder); }

  SystemFileCalls system;
  // Counts every call to replace, the refused one included.
  int renames = 0;
};

// A capture replacing an earlier one whose second file cannot be named: the earlier pair
// stays whole, and without an earlier pair nothing is left; no second name stays behind.
TEST(WriteCapture, ASecondFileNotNamedLeavesTheEarlierPairWhole) {
  for (const bool earlier : {true, false}) {
    SCOPED_TRACE(earlier ? "with an earlier capture" : "without one");
    test::TempDir dir;
    const auto prefix = dir / "captura";
    nlohmann::ordered_json old_record;
    old_record["machine"] = "antes";
    if (earlier) {
      ASSERT_TRUE(write_capture(prefix, grey_frame(2, 2), old_record).has_value());
    }
    // Read before the failing capture. In the pass without an earlier one both are empty, and the
    // checks on existence below carry the case.
    const auto old_bmp = read_bytes(dir / "captura.bmp");
    const auto old_json = read_bytes(dir / "captura.json");
    SecondRenameFails calls;
    // The new frame is 4x3 against the earlier 2x2, so a picture left over from this capture could
    // not pass for the old one.
    const auto result = write_capture(prefix, grey_frame(4, 3), headless_record(), calls);
    ASSERT_FALSE(result.has_value());
    // With an earlier pair one more rename follows the refused one, as putting the old file back
    // needs; without a pair there is nothing to put back.
    EXPECT_EQ(calls.renames, earlier ? 3 : 2);
    EXPECT_EQ(std::filesystem::exists(dir / "captura.bmp"), earlier);
    EXPECT_EQ(std::filesystem::exists(dir / "captura.json"), earlier);
    EXPECT_EQ(read_bytes(dir / "captura.bmp"), old_bmp);
    EXPECT_EQ(read_bytes(dir / "captura.json"), old_json);
    EXPECT_TRUE(test::temporaries_of(dir / "captura.bmp").empty());
    EXPECT_TRUE(test::temporaries_of(dir / "captura.json").empty());
    // Counts every entry in the folder, so that a stray name which temporaries_of does not know
    // would show too.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), earlier ? 2 : 0);
  }
}

}  // namespace
}  // namespace plena

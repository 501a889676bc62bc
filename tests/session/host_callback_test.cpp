/*
 * Calls CoreHost::host_callback directly, the way a core would, and checks its answer to each kind
 * of request. A request carries its inputs and its answers in one struct, so the tests look at the
 * return value, at the fields written back and at what changed in the HostContext. Many answer
 * fields start with junk, to tell an answer that was cleared from one that was left untouched.
 * Pointers handed back lead into the context, which therefore has to outlive their use.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "session/core_host.hpp"

namespace plena {
namespace {

// One line as the sink received it. The text is a copy, because the view passed to the sink need
// not outlive the call.
struct LogLine {
  LogLevel level;
  std::string text;
};

// Gives each test a fresh context whose logger, with info as its minimum, collects into lines. The
// sink captures this, so the context must not be used after the fixture is gone.
class HostCallbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Logger logger{[this](LogLevel level, std::string_view text) {
                    lines.push_back({level, std::string(text)});
                  },
                  LogLevel::info};
    context = make_host_context(logger, "/datos/bios", "", "/datos/states", {1});
  }
  // The context travels as the untyped first argument, as it does when a core hands back its user
  // data.
  bool send(uint32_t request, void* payload) { return CoreHost::host_callback(&context, request, payload); }

  HostContext context;
  std::vector<LogLine> lines;
};

TEST_F(HostCallbackTest, RefusesNullsAndUnknownRequests) {
  plena_fast_load_request fast{1};
  EXPECT_FALSE(CoreHost::host_callback(nullptr, PLENA_HOST_FAST_LOAD, &fast));
  EXPECT_FALSE(send(PLENA_HOST_FAST_LOAD, nullptr));
  EXPECT_FALSE(send(0, &fast));
  EXPECT_FALSE(send(12, &fast));
  // Each refused call carried a request to switch fast loading on, so a false flag shows that none
  // of them got through.
  EXPECT_FALSE(context.fast_loading);
}

TEST_F(HostCallbackTest, LogClampsTheLevelAndHonoursTheMinimum) {
  const char text[] = "hola mundo";
  // Level 0 lies below the minimum: the request is answered with true, yet no line is written.
  // That is why three accepted requests leave two lines.
  plena_log_request debug{0, text, 4};
  // Level 7 is past the last one and is logged as an error. The length of 4 decides where the text
  // ends, so only "hola" is taken.
  plena_log_request loud{7, text, 4};
  plena_log_request warn{2, text, sizeof text - 1};
  plena_log_request null_text{1, nullptr, 3};
  EXPECT_TRUE(send(PLENA_HOST_LOG, &debug));
  EXPECT_TRUE(send(PLENA_HOST_LOG, &loud));
  EXPECT_TRUE(send(PLENA_HOST_LOG, &warn));
  EXPECT_FALSE(send(PLENA_HOST_LOG, &null_text));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].level, LogLevel::error);
  EXPECT_EQ(lines[0].text, "hola");
  EXPECT_EQ(lines[1].level, LogLevel::warn);
  EXPECT_EQ(lines[1].text, "hola mundo");
}

TEST_F(HostCallbackTest, ASinkThatThrowsStillAnswersTrue) {
  // A core calls through a C interface, where an exception must not travel out, so the callback
  // has to stop it. A lost log line is no failure for the core either.
  context.logger.sink = [](LogLevel, std::string_view) { throw std::runtime_error("lleno"); };
  plena_log_request line{1, "x", 1};
  EXPECT_TRUE(send(PLENA_HOST_LOG, &line));
}

TEST_F(HostCallbackTest, Folders) {
  plena_folder_request bios{1, nullptr};
  EXPECT_TRUE(send(PLENA_HOST_FOLDER, &bios));
  ASSERT_NE(bios.path, nullptr);
  EXPECT_STREQ(bios.path, "/datos/bios");
  // A true answer can still come with a null path, so a core has to check both. The junk must go,
  // or the core would take it for a folder.
  plena_folder_request saves{2, "basura"};
  EXPECT_TRUE(send(PLENA_HOST_FOLDER, &saves));
  EXPECT_EQ(saves.path, nullptr);
  for (uint32_t folder : {0u, 4u}) {
    plena_folder_request other{folder, "basura"};
    EXPECT_FALSE(send(PLENA_HOST_FOLDER, &other));
    EXPECT_EQ(other.path, nullptr);
  }
}

TEST_F(HostCallbackTest, PixelAudioVideoFastLoad) {
  // The context was made with format 1 alone, so asking for 2 is refused.
  plena_pixel_format_request xrgb{1}, rgb565{2};
  EXPECT_TRUE(send(PLENA_HOST_PIXEL_FORMAT, &xrgb));
  EXPECT_FALSE(send(PLENA_HOST_PIXEL_FORMAT, &rgb565));

  plena_audio_format stereo{44100, 2}, no_channels{44100, 0}, no_rate{0, 2};
  EXPECT_TRUE(send(PLENA_HOST_AUDIO_FORMAT, &stereo));
  EXPECT_FALSE(send(PLENA_HOST_AUDIO_FORMAT, &no_channels));
  EXPECT_FALSE(send(PLENA_HOST_AUDIO_FORMAT, &no_rate));
  // The two refused formats came after the good one and must not have replaced it.
  ASSERT_TRUE(context.audio_format.has_value());
  EXPECT_EQ(context.audio_format->channels, 2u);

  plena_video_geometry geometry{256, 192, 352, 296, 1.25};
  EXPECT_TRUE(send(PLENA_HOST_VIDEO_GEOMETRY, &geometry));
  ASSERT_TRUE(context.video_geometry.has_value());
  EXPECT_EQ(context.video_geometry->max_width, 352u);
  EXPECT_DOUBLE_EQ(context.video_geometry->aspect, 1.25);

  // Any nonzero value switches it on, as 3 does here.
  plena_fast_load_request on{3}, off{0};
  EXPECT_TRUE(send(PLENA_HOST_FAST_LOAD, &on));
  EXPECT_TRUE(context.fast_loading);
  EXPECT_TRUE(send(PLENA_HOST_FAST_LOAD, &off));
  EXPECT_FALSE(context.fast_loading);
}

TEST_F(HostCallbackTest, SettingsAreNeverAnswered) {
  // The refusal also clears the value, so a core that ignores the return can't read the junk.
  plena_setting_request named{"volumen", "basura"};
  EXPECT_FALSE(send(PLENA_HOST_SETTING, &named));
  EXPECT_EQ(named.value, nullptr);
  plena_setting_request unnamed{nullptr, nullptr};
  EXPECT_FALSE(send(PLENA_HOST_SETTING, &unnamed));
}

TEST_F(HostCallbackTest, RomImagesByExactName) {
  // Two images share a name with different checksums: the first one in the list wins. An empty
  // name is a name like others and finds its own entry.
  context.rom_images = {{"48.rom", 0xddeeff00, {1, 2, 3}}, {"", 0x11, {9}}, {"48.rom", 0x22, {7}}};
  plena_rom_request found{"48.rom", nullptr, 0, 0};
  EXPECT_TRUE(send(PLENA_HOST_ROM, &found));
  // The core gets a pointer to the context's own bytes and no copy, so rom_images must not change
  // while a core may still read them.
  EXPECT_EQ(found.data, context.rom_images[0].bytes.data());
  EXPECT_EQ(found.size, 3u);
  EXPECT_EQ(found.crc32, 0xddeeff00u);
  plena_rom_request empty_name{"", nullptr, 0, 0};
  EXPECT_TRUE(send(PLENA_HOST_ROM, &empty_name));
  EXPECT_EQ(empty_name.crc32, 0x11u);
  const uint8_t junk = 0;
  // Names are compared with their case, so this one finds nothing, and data and size are cleared.
  plena_rom_request missing{"48.ROM", &junk, 5, 0};
  EXPECT_FALSE(send(PLENA_HOST_ROM, &missing));
  EXPECT_EQ(missing.data, nullptr);
  EXPECT_EQ(missing.size, 0u);
  // A null name is turned down before the answer fields are touched, unlike a name that isn't
  // found.
  plena_rom_request unnamed{nullptr, &junk, 5, 6};
  EXPECT_FALSE(send(PLENA_HOST_ROM, &unnamed));
  EXPECT_EQ(unnamed.data, &junk);  // untouched
  EXPECT_EQ(unnamed.size, 5u);
}

TEST_F(HostCallbackTest, OtherMachineLengths) {
  // One character over the limit of 64.
  const std::string long_id(65, 'x');
  plena_machine_hint ace{"jupiter-ace", 11};
  EXPECT_TRUE(send(PLENA_HOST_OTHER_MACHINE, &ace));
  EXPECT_EQ(context.other_machine, "jupiter-ace");
  plena_machine_hint too_long{long_id.c_str(), 65}, empty{"zx81", 0}, null_text{nullptr, 4};
  EXPECT_FALSE(send(PLENA_HOST_OTHER_MACHINE, &too_long));
  EXPECT_FALSE(send(PLENA_HOST_OTHER_MACHINE, &empty));
  EXPECT_FALSE(send(PLENA_HOST_OTHER_MACHINE, &null_text));
  // The three refused hints leave the earlier one in place.
  EXPECT_EQ(context.other_machine, "jupiter-ace");
  // Passes 64 of the 65 characters, so no terminator follows the last one. The copy has to go by
  // the length given.
  plena_machine_hint longest{long_id.c_str(), 64};
  EXPECT_TRUE(send(PLENA_HOST_OTHER_MACHINE, &longest));
  EXPECT_EQ(context.other_machine, long_id.substr(0, 64));
}

TEST_F(HostCallbackTest, LinkedFiles) {
  const uint8_t junk = 0;
  // With no resolver set, the request fails and its three answer fields are cleared.
  plena_linked_file_request no_resolver{"data.bin", &junk, 9, "x"};
  EXPECT_FALSE(send(PLENA_HOST_LINKED_FILE, &no_resolver));
  EXPECT_EQ(no_resolver.data, nullptr);
  EXPECT_EQ(no_resolver.size, 0u);
  EXPECT_EQ(no_resolver.path, nullptr);

  std::vector<std::string> asked;
  context.resolve_linked_file = [&](std::string_view name) -> std::optional<LinkedFile> {
    asked.emplace_back(name);
    if (name != "data.bin") return std::nullopt;
    return LinkedFile{"data.bin", {5, 6}};
  };
  plena_linked_file_request found{"data.bin", nullptr, 0, nullptr};
  EXPECT_TRUE(send(PLENA_HOST_LINKED_FILE, &found));
  EXPECT_EQ(found.size, 2u);
  // The bytes live in a single slot of the context, so the pointer holds only until that slot is
  // written again. A core that needs two linked files must copy the first.
  EXPECT_EQ(found.data, context.last_linked_file.bytes.data());
  EXPECT_STREQ(found.path, "data.bin");
  plena_linked_file_request missing{"otro.bin", nullptr, 0, nullptr};
  EXPECT_FALSE(send(PLENA_HOST_LINKED_FILE, &missing));
  plena_linked_file_request unnamed{nullptr, nullptr, 0, nullptr};
  EXPECT_FALSE(send(PLENA_HOST_LINKED_FILE, &unnamed));
  // The null name never reached the resolver, which would otherwise have had to build a view from
  // it.
  EXPECT_EQ(asked, (std::vector<std::string>{"data.bin", "otro.bin"}));
}

TEST_F(HostCallbackTest, NewMediumNames) {
  plena_medium_name_request no_namer{PLENA_MEDIA_TAPE, "tap", "x"};
  EXPECT_FALSE(send(PLENA_HOST_MEDIUM_NAME, &no_namer));
  EXPECT_EQ(no_namer.name, nullptr);

  std::vector<uint32_t> kinds;
  // The namer notes each kind it is asked about, which shows below which requests were refused
  // before reaching it.
  context.new_medium_file_name = [&](plena_media_kind kind, std::string_view extension) -> std::optional<std::string> {
    kinds.push_back(kind);
    return "Cinta nueva 1." + std::string(extension);
  };
  plena_medium_name_request tape{PLENA_MEDIA_TAPE, "tap", nullptr};
  EXPECT_TRUE(send(PLENA_HOST_MEDIUM_NAME, &tape));
  EXPECT_STREQ(tape.name, "Cinta nueva 1.tap");
  plena_medium_name_request snapshot{PLENA_MEDIA_SNAPSHOT, "sna", nullptr};
  EXPECT_TRUE(send(PLENA_HOST_MEDIUM_NAME, &snapshot));
  plena_medium_name_request kind5{5, "dsk", "x"};
  EXPECT_FALSE(send(PLENA_HOST_MEDIUM_NAME, &kind5));
  EXPECT_EQ(kind5.name, nullptr);
  plena_medium_name_request no_extension{PLENA_MEDIA_DISK, nullptr, nullptr};
  EXPECT_FALSE(send(PLENA_HOST_MEDIUM_NAME, &no_extension));
  // Only the tape and the snapshot got as far as the namer; kind 5 and the null extension were
  // stopped earlier.
  EXPECT_EQ(kinds, (std::vector<uint32_t>{1, 4}));
}

}  // namespace
}  // namespace plena

/*
 * Runs a working-copy store against a fake core reached through a real CoreHost. The fixture turns
 * the store's callbacks into queue entries, so one test can read a write-back as a posted event,
 * while the other sends requests through the static host callback and checks the replies.
 */
#include <gtest/gtest.h>

#include "util/crc32.hpp"

#include <variant>

#include "session/core_host_fixture.hpp"
#include "session/event_queue.hpp"
#include "session/media_persistence.hpp"
#include "support/temp_dir.hpp"

namespace plena {
namespace {

namespace fs = std::filesystem;

class MediaThroughCoreHost : public test::CoreHostTest {
 protected:
  test::TempDir dir;
  EventQueue events;
  // Declared after dir and events because its initializer reads dir and its lambdas push into
  // events; being last, it is also destroyed first.
  MediaPersistence media{
      MediaPersistenceSetup{dir / "saves" / "fake-a", "fake-a", {}, "Cinta nueva", "Disco nuevo"}, Logger{},
      MediaPersistenceEvents{[this](SessionError error) { events.push(events::ErrorReported{std::move(error)}); },
                             [this](uint32_t unit, const fs::path& path) {
                               events.push(events::MediumWrittenBack{unit, path});
                             }}};
};

TEST_F(MediaThroughCoreHost, AWrittenTapePostsMediumWrittenBack) {
  start();
  HostMediaPort port(host);
  Content content{1, "juego.tap", {'O', 'K'}, {}};
  ASSERT_TRUE(media.use_working_copy(content, 0, port));
  instance().units = {{1, "Cinta", "juego.tap", 1, 1, 0, 0, 0}};
  instance().bytes = {'N', 'U', 'E', 'V', 'O'};
  media.write_back_media(port, false);

  // The name carries the CRC of the content the copy was opened from, "OK", not of the "NUEVO" now
  // stored in it.
  const fs::path copy = dir / "saves" / "fake-a" / working_copy_file_name("juego.tap", crc32_of(content.bytes));
  EXPECT_EQ(test::read_text(copy), "NUEVO");
  const auto posted = events.take_all();
  ASSERT_EQ(posted.size(), 1u);
  // get_if yields null for another alternative, so the assertion below must precede the
  // dereferences.
  const auto* written = std::get_if<events::MediumWrittenBack>(&posted[0]);
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(written->unit, 0u);
  EXPECT_EQ(written->path, copy);
}

TEST_F(MediaThroughCoreHost, HostRequestsReachTheStore) {
  install_media_services(context, media);
  plena_medium_name_request request{PLENA_MEDIA_TAPE, "tap", nullptr};
  ASSERT_TRUE(CoreHost::host_callback(&context, PLENA_HOST_MEDIUM_NAME, &request));
  EXPECT_STREQ(request.name, "Cinta nueva 1.tap");
  plena_linked_file_request linked{"../fuera.dsk", nullptr, 0, nullptr};
  EXPECT_FALSE(CoreHost::host_callback(&context, PLENA_HOST_LINKED_FILE, &linked));
}

}  // namespace
}  // namespace plena

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/session/media_fixture.hpp"
#include "util/path_text.hpp"

namespace plena {
namespace {

namespace fs = std::filesystem;
using test::bytes_of;
using test::read_text;

class MediaWriteBack : public test::MediaFixture, public ::testing::Test {
 protected:
  // A disk opened from its original and put in a drive of its own: the drive's unit.
  uint32_t disk_in_drive(MediaPersistence& store, const std::string& name, std::string_view bytes) {
    Content content = original(name, bytes);
    EXPECT_TRUE(store.use_working_copy(content, 0, port));
    const uint32_t disk = port.add_unit(2, name);
    store.content_placed(name, disk, port);
    return disk;
  }

  // A tape opened from its original, with something recorded that media_save fails to hand
  // over: the tape's unit.
  uint32_t unsaved_tape(MediaPersistence& store, const std::string& name) {
    Content content = original(name, "ORIGINAL");
    EXPECT_TRUE(store.use_working_copy(content, 0, port));
    const uint32_t tape = port.add_unit(1, name);
    port.modify(tape, bytes_of("X"));
    port.fail_save = true;
    return tape;
  }
};

TEST_F(MediaWriteBack, ModifiedMediumReachesItsCopyAndTheOriginalStays) {
  auto store = make_store();
  Content content = original("juego.tap", "ORIGINAL");
  ASSERT_TRUE(store->use_working_copy(content, 0, port));
  EXPECT_EQ(store->original_path("juego.tap"), content.path);
  const uint32_t tape = port.add_unit(1, "juego.tap");
  store->content_placed("juego.tap", tape, port);
  port.modify(tape, bytes_of("GRABADO"));

  store->write_back_media(port, false);
  const fs::path copy = copy_path("juego.tap", "ORIGINAL");
  EXPECT_EQ(read_text(copy), "GRABADO");
  EXPECT_TRUE(test::temporaries_of(copy).empty());
  EXPECT_EQ(read_text(content.path), "ORIGINAL");
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0], std::pair(tape, copy));
  EXPECT_TRUE(logged(LogLevel::info, "juego.tap: lo escrito quedo en " + path_to_utf8(copy)));
  EXPECT_TRUE(errors.empty());

  // The next session opens the copy in place of the original.
  store.reset();
  auto next = make_store();
  Content again = original("juego.tap", "ORIGINAL");
  ASSERT_TRUE(next->use_working_copy(again, std::nullopt, port));
  EXPECT_EQ(again.bytes, bytes_of("GRABADO"));
  EXPECT_TRUE(logged(LogLevel::info, "juego.tap: se abre su copia de trabajo de " + path_to_utf8(saves)));
}

TEST_F(MediaWriteBack, PeriodicWriteBackWaitsForAMediumAtRest) {
  auto store = make_store();
  Content content = original("juego.tap", "ORIGINAL");
  ASSERT_TRUE(store->use_working_copy(content, std::nullopt, port));
  const uint32_t tape = port.add_unit(1, "juego.tap");
  store->content_placed("juego.tap", std::nullopt, port);
  port.modify(tape, bytes_of("GRABANDO"));
  port.units[tape].active = 1;
  store->write_back_media(port, true);
  EXPECT_EQ(port.save_calls, 0);
  port.units[tape].active = 0;
  EXPECT_TRUE(store->write_back_due(port.units));
  store->write_back_media(port, true);
  EXPECT_EQ(read_text(copy_path("juego.tap", "ORIGINAL")), "GRABANDO");
}

// A program that saves in a loop keeps its drive busy for good: its writes still reach
// the copy, after a bounded number of periodic passes, and again after each such wait.
TEST_F(MediaWriteBack, AMediumThatNeverRestsIsWrittenBackAfterABoundedWait) {
  auto store = make_store();
  const uint32_t disk = disk_in_drive(*store, "disco.dsk", "VACIO");
  port.units[disk].active = 1;
  const fs::path copy = copy_path("disco.dsk", "VACIO");
  for (const char* text : {"PRIMERO", "SEGUNDO"}) {
    port.modify(disk, bytes_of(text));
    const int calls_before = port.save_calls;
    int passes = 0;
    while (port.save_calls == calls_before && passes < 100) {
      ASSERT_TRUE(store->write_back_due(port.units));
      store->write_back_media(port, true);
      ++passes;
    }
    EXPECT_EQ(passes, 5) << text;
    EXPECT_EQ(read_text(copy), text);
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(MediaWriteBack, AFailedWriteKeepsTheBytesUntilItSucceeds) {
  // A file where the saves folder should be makes every write fail.
  fs::create_directories(saves.parent_path());
  dir.write(saves.lexically_relative(dir.path()), "estorbo");
  auto store = make_store();
  Content content = original("juego.tap", "ORIGINAL");
  ASSERT_TRUE(store->use_working_copy(content, 0, port));
  const uint32_t tape = port.add_unit(1, "juego.tap");
  port.modify(tape, bytes_of("PARTIDA"));

  store->write_back_media(port, false);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].kind, ErrorKind::internal);
  EXPECT_TRUE(errors[0].message.starts_with("no se pudo escribir: ")) << errors[0].message;
  EXPECT_TRUE(written.empty());
  // The core cleared its modified flag when it handed the medium over.
  EXPECT_EQ(port.units[tape].modified, 0);
  store->write_back_media(port, true);
  store->write_back_media(port, false);
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(port.save_calls, 1);

  fs::remove(saves);
  store->write_back_media(port, false);
  EXPECT_EQ(read_text(copy_path("juego.tap", "ORIGINAL")), "PARTIDA");
  ASSERT_EQ(written.size(), 1u);
  EXPECT_FALSE(store->has_pending_writes());
}

// A drive that saves in a loop hands over new bytes every second or so: a copy that
// cannot be written is told once per cause, with the system's reason, and once more when
// it can be written after all.
TEST_F(MediaWriteBack, AWriteThatKeepsFailingIsToldOncePerCauseWithTheSystemsReason) {
  auto store = make_store();
  const uint32_t disk = disk_in_drive(*store, "disco.dsk", "VACIO");
  const fs::path copy = copy_path("disco.dsk", "VACIO");
  int round = 0;
  auto save_again = [&](int times) {
    for (int i = 0; i < times; ++i) {
      port.modify(disk, bytes_of("VUELTA " + std::to_string(++round)));
      store->write_back_media(port, true);
    }
  };
  const std::string failed = "no se pudo escribir: " + path_to_utf8(copy) + ": ";
  save_again(1);

  // A folder in the copy's place: the rename over it fails, for root as well.
  fs::remove(copy);
  fs::create_directories(copy / "dentro");
  save_again(20);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].message, failed + "en su lugar hay una carpeta");
  EXPECT_TRUE(errors[0].output_lost);

  // Another cause: a file where the saves folder should be.
  fs::remove_all(saves);
  dir.write(saves.lexically_relative(dir.path()), "estorbo");
  save_again(20);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[1].message, failed + "una parte de la ruta no es una carpeta");

  fs::remove(saves);
  save_again(1);
  EXPECT_EQ(read_text(copy), "VUELTA 42");
  const std::string line = "disco.dsk: lo escrito quedo en " + path_to_utf8(copy);
  EXPECT_EQ(std::ranges::count(logs, std::pair(LogLevel::info, line)), 2);
  EXPECT_EQ(errors.size(), 2u);
}

// The line for a written copy comes once per copy and run at level info; the saves that
// follow it are logged at level debug.
TEST_F(MediaWriteBack, TheWrittenBackLineIsInfoOncePerCopy) {
  auto store = make_store();
  const uint32_t disk = disk_in_drive(*store, "disco.dsk", "VACIO");
  for (const char* text : {"UNO", "DOS", "TRES"}) {
    port.modify(disk, bytes_of(text));
    store->write_back_media(port, true);
    EXPECT_EQ(read_text(copy_path("disco.dsk", "VACIO")), text);
  }
  const std::string line = "disco.dsk: lo escrito quedo en " + path_to_utf8(copy_path("disco.dsk", "VACIO"));
  EXPECT_EQ(std::ranges::count(logs, std::pair(LogLevel::info, line)), 1);
  EXPECT_EQ(std::ranges::count(logs, std::pair(LogLevel::debug, line)), 2);
  EXPECT_EQ(written.size(), 3u);
}

TEST_F(MediaWriteBack, WhatCannotBeWrittenAtTheEndIsReportedByName) {
  auto store = make_store();
  Content content = original("juego.tap", "ORIGINAL");
  ASSERT_TRUE(store->use_working_copy(content, 0, port));
  port.modify(port.add_unit(1, "juego.tap"), bytes_of("PARTIDA"));
  // A folder standing at the copy's place: the rename over it fails and the folder stays.
  fs::create_directories(copy_path("juego.tap", "ORIGINAL") / "dentro");
  store->finish(port);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_TRUE(
      errors[1].message.starts_with("juego.tap: lo escrito no se pudo guardar y se pierde: no se pudo escribir"))
      << errors[1].message;
  EXPECT_TRUE(fs::is_directory(copy_path("juego.tap", "ORIGINAL") / "dentro"));
}

TEST_F(MediaWriteBack, AFailedMediaSaveIsRetriedOnlyByFullWriteBacks) {
  auto store = make_store();
  const uint32_t tape = unsaved_tape(*store, "juego.tap");
  store->write_back_media(port, true);
  store->write_back_media(port, true);
  EXPECT_EQ(port.save_calls, 1);
  store->write_back_media(port, false);
  EXPECT_EQ(port.save_calls, 2);
  // The same cause is told once, as a write a later one may still land.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].output_lost && errors[0].retried);
  store->retry_unit(tape);
  port.fail_save = false;
  store->write_back_media(port, true);
  EXPECT_EQ(read_text(copy_path("juego.tap", "ORIGINAL")), "X");
  store->finish(port);
  EXPECT_EQ(errors.size(), 1u) << "a save that landed loses nothing";
}

// A medium the core cannot hand over as a file (a format without a writer) leaves the run
// going: told once as it happens, then once more at the end as lost, under its name.
TEST_F(MediaWriteBack, AMediumTheCoreCannotSaveIsToldLostAtTheEnd) {
  auto store = make_store();
  unsaved_tape(*store, "juego.p");
  port.save_error = "juego.p: ese formato de cinta no se puede guardar";
  store->write_back_media(port, true);
  store->write_back_media(port, false);
  store->finish(port);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].message, port.save_error);
  EXPECT_TRUE(errors[0].output_lost && errors[0].retried);
  EXPECT_EQ(errors[1].message,
            "juego.p: lo escrito no se pudo guardar y se pierde: ese formato de cinta no se puede guardar");
  EXPECT_TRUE(errors[1].output_lost && !errors[1].retried);
}

TEST_F(MediaWriteBack, AMediumWithoutCopyIsReportedOnce) {
  auto store = make_store();
  port.modify(port.add_unit(1, "otro.tap"), bytes_of("X"));
  store->write_back_media(port, false);
  store->write_back_media(port, false);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].message, "otro.tap: no hay copia de trabajo para ese medio");
}

TEST_F(MediaWriteBack, TwoDrivesWithSameNamedMediaKeepSeparateCopies) {
  auto store = make_store();
  const uint32_t drive_a = port.add_unit(2, "");
  const uint32_t drive_b = port.add_unit(2, "");
  port.units[drive_a].loaded = port.units[drive_b].loaded = 0;

  // One original in both drives, then a different disk of the same name: three copies.
  Content first = original("juego.dsk", "DISCO");
  ASSERT_TRUE(store->use_working_copy(first, drive_a, port));
  port.units[drive_a] = {2, "", "juego.dsk", 1};
  store->content_placed("juego.dsk", drive_a, port);
  Content twin = original("juego.dsk", "DISCO");
  ASSERT_TRUE(store->use_working_copy(twin, drive_b, port));
  port.units[drive_b] = {2, "", "juego.dsk", 1};
  store->content_placed("juego.dsk", drive_b, port);

  port.modify(drive_a, bytes_of("ESCRITO EN A"));
  port.modify(drive_b, bytes_of("ESCRITO EN B"));
  store->write_back_media(port, false);
  EXPECT_EQ(read_text(copy_path("juego.dsk", "DISCO")), "ESCRITO EN A");
  EXPECT_EQ(read_text(copy_path("juego.dsk", "DISCO", 2)), "ESCRITO EN B");

  // A different disk of that name loaded by the core replaces drive A's.
  Content other{2, "juego.dsk", bytes_of("OTRO"), {}};
  ASSERT_TRUE(store->use_working_copy(other, std::nullopt, port));
  store->content_placed("juego.dsk", std::nullopt, port);
  port.modify(drive_a, bytes_of("OTRO ESCRITO"));
  port.modify(drive_b, bytes_of("B OTRA VEZ"));
  store->write_back_media(port, false);
  EXPECT_EQ(read_text(copy_path("juego.dsk", "OTRO")), "OTRO ESCRITO");
  EXPECT_EQ(read_text(copy_path("juego.dsk", "DISCO")), "ESCRITO EN A");
  EXPECT_EQ(read_text(copy_path("juego.dsk", "DISCO", 2)), "B OTRA VEZ");
  EXPECT_TRUE(errors.empty());
}

TEST_F(MediaWriteBack, LoadedContentAndAnInsertedNamesakeDoNotShareACopy) {
  auto store = make_store();
  Content loaded = original("juego.dsk", "X");
  ASSERT_TRUE(store->use_working_copy(loaded, std::nullopt, port));
  const uint32_t drive_a = port.add_unit(2, "juego.dsk");
  const uint32_t drive_b = port.add_unit(2, "");
  port.units[drive_b].loaded = 0;
  Content inserted{2, "juego.dsk", bytes_of("Y"), {}};
  ASSERT_TRUE(store->use_working_copy(inserted, drive_b, port));
  port.units[drive_b] = {2, "", "juego.dsk", 1};
  store->content_placed("juego.dsk", drive_b, port);
  port.modify(drive_a, bytes_of("A"));
  port.modify(drive_b, bytes_of("B"));
  store->write_back_media(port, false);
  EXPECT_EQ(read_text(copy_path("juego.dsk", "X")), "A");
  EXPECT_EQ(read_text(copy_path("juego.dsk", "Y")), "B");
}

// A medium the core refused holds no copy: its lock file goes at once, not when the run
// ends; the same copy held by a medium in a unit keeps its lock.
TEST_F(MediaWriteBack, ARefusedMediumLeavesNoLockBehind) {
  // The lock lies beside the copy once the saves folder exists.
  std::filesystem::create_directories(copy_path("roto.dsk", "X").parent_path());
  auto store = make_store();
  Content refused = original("roto.dsk", "X");
  ASSERT_TRUE(store->use_working_copy(refused, 0, port));
  const auto lock = lock_path_of(copy_path("roto.dsk", "X"));
  ASSERT_TRUE(std::filesystem::exists(lock));
  store->content_refused("roto.dsk");
  EXPECT_FALSE(std::filesystem::exists(lock));

  Content kept = original("juego.dsk", "Y");
  ASSERT_TRUE(store->use_working_copy(kept, 0, port));
  port.add_unit(2, "juego.dsk");
  store->content_placed("juego.dsk", 0, port);
  Content again = original("juego.dsk", "Y");
  ASSERT_TRUE(store->use_working_copy(again, 1, port));
  store->content_refused("juego.dsk");
  EXPECT_TRUE(std::filesystem::exists(lock_path_of(copy_path("juego.dsk", "Y"))));
}

TEST_F(MediaWriteBack, ANameThatIsNotUtf8CannotBeUsed) {
  auto store = make_store();
  Content content{1, "juego\xff.tap", bytes_of("X"), {}};
  EXPECT_FALSE(store->use_working_copy(content, 0, port));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].kind, ErrorKind::internal);
}

TEST_F(MediaWriteBack, NewBlankMediaAreNamedAndWritten) {
  auto store = make_store();
  dir.write(saves.lexically_relative(dir.path()) / "Cinta nueva 1.tap", "vieja");
  const auto name = store->new_medium_file_name(1, "tap");
  ASSERT_EQ(name, "Cinta nueva 2.tap");
  EXPECT_EQ(store->new_medium_file_name(2, "dsk"), "Disco nuevo 1.dsk");
  EXPECT_EQ(store->new_medium_file_name(3, "rom"), "Disco nuevo 1.rom");
  port.modify(port.add_unit(1, *name), bytes_of("CINTA"));
  store->write_back_media(port, false);
  EXPECT_EQ(read_text(saves / "Cinta nueva 2.tap"), "CINTA");
  EXPECT_EQ(read_text(saves / "Cinta nueva 1.tap"), "vieja");
}

}  // namespace
}  // namespace plena

/*
 * Checks how save memory reaches the disk and comes back in the next session. A medium's memory
 * goes through sync_save_memory into a .sav file beside its working copy; the machine's own memory
 * is read by load_machine_save_memory and written by autosave_sram. In both cases the first
 * contact reads an existing file or takes the present bytes as the starting point, and later calls
 * write just when the bytes differ. Each test plays the machine by changing port.memories between
 * calls.
 */
#include <gtest/gtest.h>

#include "util/crc32.hpp"

#include "tests/session/media_fixture.hpp"
#include "util/path_text.hpp"

namespace plena {
namespace {

namespace fs = std::filesystem;
using test::bytes_of;
using test::read_text;

// Keys into port.memories: the first is the memory that belongs to the machine, the second the one
// that belongs to the inserted medium.
constexpr uint32_t machine_memory = 1;
constexpr uint32_t medium_memory = 256;

class SaveMemory : public test::MediaFixture, public ::testing::Test {
 protected:
  // A cartridge with 4 bytes of save memory in unit 0.
  std::unique_ptr<MediaPersistence> with_cartridge() {
    auto store = make_store();
    Content cartridge = original("juego.rom", "ROM");
    EXPECT_TRUE(store->use_working_copy(cartridge, 0, port));
    // A test may call this twice to play a second session on the same port, which must not end up
    // with two units.
    if (port.units.empty()) port.add_unit(3, "juego.rom");
    // Puts the memory back to its unsaved content, so saved bytes seen later can only have come
    // from the file.
    port.memories[medium_memory] = bytes_of("....");
    return store;
  }
  // Built from the working copy's path, whose name depends on the content bytes, so two games with
  // the same file name do not share a save.
  fs::path sav() { return sav_path_of(copy_path("juego.rom", "ROM")); }
};

TEST_F(SaveMemory, MediumSaveMemoryRoundTripsThroughItsSavFile) {
  auto store = with_cartridge();
  // The first sync finds no file and just notes the current bytes. Writing here would leave a .sav
  // for every cartridge inserted, even one that never saves.
  store->sync_save_memory(port);
  EXPECT_FALSE(fs::exists(sav()));
  port.memories[medium_memory] = bytes_of("HI-1");
  store->sync_save_memory(port);
  EXPECT_EQ(read_text(sav()), "HI-1");
  // The checksum is that of the original content, ROM, not of the saved bytes, so the name stays
  // the same as the save changes.
  EXPECT_EQ(sav().filename(), working_copy_file_name("juego.sav", crc32_of(bytes_of("ROM"))));

  port.memories[medium_memory] = bytes_of("....");
  store.reset();  // the next session starts once this one has ended
  auto next = with_cartridge();
  // For a new store the first sync loads the file into memory. If it wrote instead, the dots would
  // replace the saved game.
  next->sync_save_memory(port);
  EXPECT_EQ(port.memories[medium_memory], bytes_of("HI-1"));
  EXPECT_TRUE(errors.empty());
}

TEST_F(SaveMemory, ASavOfAnotherSizeIsKeptAsideNeverWrittenOver) {
  // Seven bytes against a memory of four: the file can't be loaded, but it may be a real save, so
  // it must not be lost either.
  dir.write(sav().lexically_relative(dir.path()), "UNO-MAS");
  auto store = with_cartridge();
  store->sync_save_memory(port);
  EXPECT_EQ(port.memories[medium_memory], bytes_of("...."));
  EXPECT_TRUE(logged(LogLevel::warn, path_to_utf8(sav()) + ": tiene 7 bytes y la memoria de guardado 4; no se usa"));
  // Appended to the whole name, giving .sav.bak, rather than replacing the extension.
  const fs::path aside = fs::path(sav()).concat(".bak");
  EXPECT_EQ(read_text(aside), "UNO-MAS");
  EXPECT_TRUE(logged(LogLevel::warn, path_to_utf8(sav()) + ": se guarda aparte como " + path_to_utf8(aside)));
  port.memories[medium_memory] = bytes_of("NEW!");
  store->sync_save_memory(port);
  EXPECT_EQ(read_text(sav()), "NEW!");
  // The later write goes to the .sav path alone and leaves the copy kept aside untouched.
  EXPECT_EQ(read_text(aside), "UNO-MAS");
}

TEST_F(SaveMemory, MachineSaveMemoryRoundTripsThroughItsSramFile) {
  auto store = make_store();
  EXPECT_EQ(store->sram_path(), saves / "zx-spectrum-48k.sram");
  port.memories[machine_memory] = std::vector<uint8_t>(3, 0);
  store->load_machine_save_memory(port);
  // Nothing has changed since the load, so no file appears.
  store->autosave_sram(port);
  EXPECT_FALSE(fs::exists(store->sram_path()));
  port.memories[machine_memory] = bytes_of("RTC");
  store->autosave_sram(port);
  EXPECT_EQ(read_text(store->sram_path()), "RTC");

  port.memories[machine_memory] = bytes_of("---");
  auto next = make_store();
  // Loading replaces the dashes with the saved bytes, which then count as already written for the
  // autosave that follows.
  next->load_machine_save_memory(port);
  EXPECT_EQ(port.memories[machine_memory], bytes_of("RTC"));
  next->autosave_sram(port);
  EXPECT_TRUE(errors.empty());
}

TEST_F(SaveMemory, ASramOfAnotherSizeIsKeptAside) {
  dir.write((saves / "zx-spectrum-48k.sram").lexically_relative(dir.path()), "LARGO");
  auto store = make_store();
  port.memories[machine_memory] = bytes_of("abc");
  store->load_machine_save_memory(port);
  EXPECT_EQ(port.memories[machine_memory], bytes_of("abc"));
  // LARGO has five bytes and the memory three, so the file is kept aside under the same rule as a
  // .sav.
  EXPECT_EQ(read_text(saves / "zx-spectrum-48k.sram.bak"), "LARGO");
  port.memories[machine_memory] = bytes_of("xyz");
  store->autosave_sram(port);
  EXPECT_EQ(read_text(saves / "zx-spectrum-48k.sram"), "xyz");
}

TEST_F(SaveMemory, AFailedSavWriteIsReportedOnceWithItsReasonAndRetried) {
  auto store = with_cartridge();
  store->sync_save_memory(port);
  fs::create_directories(sav());  // a folder in the file's place
  // Each text is a new change and so a new failed write, but the cause is the same, so the user
  // sees one error instead of one per sync.
  for (const char* text : {"ABCD", "EFGH", "IJKL"}) {
    port.memories[medium_memory] = bytes_of(text);
    store->sync_save_memory(port);
  }
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].message, "no se pudo escribir: " + path_to_utf8(sav()) + ": en su lugar hay una carpeta");
  fs::remove(sav());
  // The memory has not changed since the last failure. The write still happens, because a failed
  // write leaves the change pending, and it stores the latest text, not the one that failed first.
  store->sync_save_memory(port);
  EXPECT_EQ(read_text(sav()), "IJKL");
  EXPECT_TRUE(logged(LogLevel::info, "juego.rom: lo escrito quedo en " + path_to_utf8(sav())));
}

TEST_F(SaveMemory, AFailedSramWriteIsReportedOncePerCause) {
  auto store = make_store();
  port.memories[machine_memory] = bytes_of("abc");
  store->load_machine_save_memory(port);
  const fs::path sram = store->sram_path();
  // The folder is given a child so that it isn't empty and can't simply be replaced by the file.
  fs::create_directories(sram / "dentro");
  for (const char* text : {"RT1", "RT2"}) {
    port.memories[machine_memory] = bytes_of(text);
    store->autosave_sram(port);
  }
  fs::remove_all(saves);
  // A plain file now stands where the saves folder was, so the write fails for a different reason
  // and a second error is due.
  dir.write(saves.lexically_relative(dir.path()), "estorbo");
  port.memories[machine_memory] = bytes_of("RT3");
  store->autosave_sram(port);
  const std::string failed = "no se pudo escribir: " + path_to_utf8(sram) + ": ";
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].message, failed + "en su lugar hay una carpeta");
  EXPECT_EQ(errors[1].message, failed + "una parte de la ruta no es una carpeta");
  // Removes the obstacle without creating the folder again, so the retry has to create it before
  // it can write.
  fs::remove(saves);
  store->autosave_sram(port);
  EXPECT_EQ(read_text(sram), "RT3");
  EXPECT_TRUE(logged(LogLevel::info, "zx-spectrum-48k: lo escrito quedo en " + path_to_utf8(sram)));
}

TEST_F(SaveMemory, EjectingWritesSaveMemoryAndPendingChangesFirst) {
  auto store = with_cartridge();
  store->sync_save_memory(port);
  port.memories[medium_memory] = bytes_of("FIN!");
  port.modify(0, bytes_of("ROM+"));
  // No sync runs after the last change, so this call itself has to write the save memory as well
  // as the modified content.
  store->write_back_media(port, false);
  EXPECT_EQ(read_text(sav()), "FIN!");
  // The working copy keeps the path derived from the original bytes even though its content is now
  // ROM+.
  EXPECT_EQ(read_text(copy_path("juego.rom", "ROM")), "ROM+");
}

TEST_F(SaveMemory, MachinesWithoutSaveMemoryWriteNothing) {
  auto store = make_store();
  store->load_machine_save_memory(port);
  store->autosave_sram(port);
  store->sync_save_memory(port);
  // Not even the folder is created when there is nothing to save.
  EXPECT_FALSE(fs::exists(saves));
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace plena

// The shared media operations over a family's unit table, with a family of plain records:
// the answers that do not depend on a family's formats or hardware.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sdk/media_units.hpp"

namespace plena::sdk {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The member order matters: insert_tape fills the first two by position and leaves playing and
// block at their defaults.
struct Deck {
  std::vector<int> blocks;
  bool inserted = false;
  bool playing = false;
  std::uint64_t block = 0;
};

struct Disk {
  std::uint32_t sides = 2;
  std::uint32_t cylinders = 80;
};

// disk and loaded are separate fields that insert_disk sets together; eject_disk changes neither,
// as it only notes the step.
struct Drive {
  std::optional<Disk> disk;
  bool loaded = false;
  bool modified = false;
  bool flipped = false;
  bool write_protect_switch = false;
  bool write_protected = true;
  bool motor_on = false;
  std::uint32_t cylinder = 0;
  std::uint64_t loads = 0;
  bool tells_loads() const { return false; }
};

struct File {
  std::string file_name;
  std::uint32_t flags = 0;
};

// Units 0 tape, 1 drive A, 2 cartridge; drives that turn over as `Turns` says. The steps
// only note what they were asked.
template <bool Turns>
struct Family : MediaUnits<Family<Turns>> {
  using Table = MediaTable<Deck, Drive, File>;
  // Each refusal text differs from the others, so a wrong answer shows which rule was applied. The
  // "{}" takes the operation's name, as in "media_seek: no hay".
  static constexpr MediaRules media_rules{.position_no_unit = "posicion: no hay",
                                          .save_no_unit = "guardar: no hay",
                                          .save_cartridge = "guardar: cartucho",
                                          .tape_only_no_unit = "{}: no hay",
                                          .cartridge_orders = "ordenes: cartucho",
                                          .drive_orders = "ordenes: disco",
                                          .drives_turn_over = Turns};
  // Entries are numbered in the order they are added, so drive index 0 is unit 1. The pointers
  // lead to live records, but the tape's modified mark and the cartridge's loaded mark are copied
  // here, so a table kept across a change would hold old values.
  Table media_table() const {
    Table table;
    table.add({.kind = UnitKind::tape, .deck = &deck, .file = &tape_file, .modified = recorded});
    table.add({.kind = UnitKind::disk, .index = 0, .drive = &drive, .file = &disk_file});
    // The name doubles as the loaded mark: an empty string is an empty slot.
    table.add({.kind = UnitKind::cartridge, .loaded = !cartridge.empty(), .name = &cartridge});
    return table;
  }

  // Makes one block of kind 1 for each byte, so three bytes give a three-block tape. Being const
  // it cannot touch the deck; insert_tape does that with the blocks returned here.
  Result<std::vector<int>> check_tape(std::string_view, const ContentView& content) const {
    return std::vector<int>(content.bytes.size(), 1);
  }
  Result<void> blank_tape(std::string_view) const { return {}; }
  void insert_tape(std::vector<int> blocks, const ContentView& content, std::string_view) {
    // Replacing the whole deck also stops playback and returns to block 0, so nothing carries over
    // from the previous tape.
    deck = Deck{std::move(blocks), true};
    tape_file.file_name = std::string(content.name);
  }
  void eject_tape() { steps += "eject_tape "; }
  void play_tape() { steps += "play "; }
  void stop_tape() { steps += "stop "; }
  void rewind_tape() { steps += "rewind "; }
  // Stores the block unchecked; the refusal for a block past the end must come before this step.
  void seek_tape(std::uint32_t block) { deck.block = block; }
  Result<Bytes> write_tape() { return Bytes{1, 2}; }
  void tape_saved() { recorded = false; }
  nlohmann::json tape_block_entry(int block) const { return {{"kind", block}}; }
  // Derives the geometry from the input so tests can see both arguments arrive: three bytes mean
  // one side, any other size two, and "dsk" means 40 cylinders, any other extension 80.
  Result<Disk> read_disk(std::string_view extension, const ContentView& content) const {
    return Disk{content.bytes.size() == 3 ? 1u : 2u, extension == "dsk" ? 40u : 80u};
  }
  // Three bytes is the size read_disk takes for one side, so a blank disk that goes through
  // read_disk shows up as single-sided.
  Result<Bytes> blank_disk(std::string_view) const { return Bytes{0, 0, 0}; }
  void insert_disk(std::uint32_t, Disk disk, const ContentView& content, bool blank) {
    drive.disk = disk;
    drive.loaded = true;
    // A blank disk exists nowhere but in the drive, so it starts out marked as modified; one read
    // from content starts with no flags.
    disk_file = File{std::string(content.name), blank ? medium_modified : 0};
  }
  void eject_disk(std::uint32_t) { steps += "eject_disk "; }
  void protect_disk(std::uint32_t, bool on) { drive.write_protect_switch = on; }
  void set_disk_side(std::uint32_t, bool side_b) { drive.flipped = side_b; }
  Result<Bytes> write_disk(std::uint32_t) { return Bytes{3}; }
  void disk_saved(std::uint32_t) { disk_file.flags = 0; }
  Result<void> insert_cartridge(const ContentView& content) {
    // An empty content name would leave the slot looking empty, because the name is also the
    // loaded mark.
    cartridge = std::string(content.name);
    return {};
  }
  void eject_cartridge() { cartridge.clear(); }

  MediaRecords media_records{};
  Deck deck;
  Drive drive;
  File tape_file;
  File disk_file;
  std::string cartridge;
  bool recorded = false;
  // Tape movement and the ejection of tapes and disks append a word here, so an empty string
  // proves that none of them ran.
  std::string steps;
};

// Reduces a result of any type to its status and message, so one table can compare them all.
// Success becomes PLENA_STATUS_OK with an empty text and cannot match an expected refusal.
template <class T>
std::pair<plena_status, std::string> refusal(const Result<T>& result) {
  return result ? std::pair{PLENA_STATUS_OK, std::string()} : std::pair{result.error().code, result.error().message};
}

TEST(MediaUnits, RefusalsByUnitKind) {
  Family<false> f;
  // Content without bytes asks for a blank medium, which is why the cartridge case below is
  // refused for having no blanks.
  const ContentView none{PLENA_MEDIA_NONE, "x.dsk", {}};
  struct Case {
    const char* what;
    std::pair<plena_status, std::string> answer;
    std::pair<plena_status, std::string> expected;
  };
  // The calls run while this array is being built, top to bottom on the same family. As each one
  // should be refused, no case depends on what an earlier one left behind.
  const Case cases[] = {
      {"insert 3",
       refusal(f.media_insert(3, none)),
       {PLENA_STATUS_INVALID_ARGUMENT, "media_insert: esa unidad no existe"}},
      {"blank cartridge",
       refusal(f.media_insert(2, none)),
       {PLENA_STATUS_MEDIA_UNSUPPORTED, "no hay cartuchos en blanco"}},
      {"eject 3", refusal(f.media_eject(3)), {PLENA_STATUS_INVALID_ARGUMENT, "media_eject: esa unidad no existe"}},
      {"position 3", refusal(f.media_position(3)), {PLENA_STATUS_INVALID_ARGUMENT, "posicion: no hay"}},
      {"control 3",
       refusal(f.media_control(3, PLENA_MEDIA_PLAY)),
       {PLENA_STATUS_INVALID_ARGUMENT, "media_control: esa unidad no existe"}},
      {"turn a tape",
       refusal(f.media_control(0, PLENA_MEDIA_TURN_OVER)),
       {PLENA_STATUS_UNSUPPORTED, "media_control: una cinta no se da vuelta"}},
      {"protect a tape",
       refusal(f.media_control(0, PLENA_MEDIA_PROTECT_ON)),
       {PLENA_STATUS_UNSUPPORTED, "media_control: la cinta no tiene proteccion contra escritura"}},
      {"play a drive", refusal(f.media_control(1, PLENA_MEDIA_PLAY)), {PLENA_STATUS_UNSUPPORTED, "ordenes: disco"}},
      {"turn a drive that does not",
       refusal(f.media_control(1, PLENA_MEDIA_TURN_OVER)),
       {PLENA_STATUS_UNSUPPORTED, "ordenes: disco"}},
      {"cartridge orders",
       refusal(f.media_control(2, PLENA_MEDIA_STOP)),
       {PLENA_STATUS_UNSUPPORTED, "ordenes: cartucho"}},
      {"save 3", refusal(f.media_save(3)), {PLENA_STATUS_INVALID_ARGUMENT, "guardar: no hay"}},
      {"save an empty drive",
       refusal(f.media_save(1)),
       {PLENA_STATUS_UNSUPPORTED, "media_save: esa unidad no tiene un disco"}},
      {"save a cartridge", refusal(f.media_save(2)), {PLENA_STATUS_UNSUPPORTED, "guardar: cartucho"}},
      {"blocks 3", refusal(f.media_blocks(3)), {PLENA_STATUS_INVALID_ARGUMENT, "media_blocks: no hay"}},
      {"blocks of a drive",
       refusal(f.media_blocks(1)),
       {PLENA_STATUS_UNSUPPORTED, "media_blocks: esa unidad no es una cinta"}},
      {"seek a cartridge",
       refusal(f.media_seek(2, 0)),
       {PLENA_STATUS_UNSUPPORTED, "media_seek: esa unidad no es una cinta"}},
      {"seek 3", refusal(f.media_seek(3, 0)), {PLENA_STATUS_INVALID_ARGUMENT, "media_seek: no hay"}},
      {"seek past the end",
       refusal(f.media_seek(0, 0)),
       {PLENA_STATUS_INVALID_ARGUMENT, "media_seek: la cinta no tiene el bloque 1"}},
  };
  for (const Case& c : cases) {
    // Naming the case in the failure text matters here, since the loop reports the same source
    // line for every row.
    EXPECT_EQ(c.answer, c.expected) << c.what;
  }
  // A refusal must come before the family's step, so nothing may have been noted by now.
  EXPECT_EQ(f.steps, "");
}

TEST(MediaUnits, ACartridgeSlotReportsAZeroPosition) {
  Family<true> f;
  // The slot is filled by hand so that the zeros belong to a loaded cartridge and not to an empty
  // slot.
  f.cartridge = "juego.rom";
  const auto position = f.media_position(2);
  ASSERT_TRUE(position.has_value());
  EXPECT_EQ(position->position, 0u);
  EXPECT_EQ(position->length, 0u);
  EXPECT_EQ(position->active, 0);
}

TEST(MediaUnits, UnitsFollowTheirMedia) {
  Family<true> f;
  // The content only views these bytes, so they must stay alive during the insert calls that use
  // them.
  const Bytes three{1, 2, 3};
  ASSERT_TRUE(f.media_insert(0, {PLENA_MEDIA_TAPE, "cinta.tap", three}).has_value());
  // No bytes, so the drive gets the family's blank disk under this name, with the extension "dsk"
  // still passed on.
  ASSERT_TRUE(f.media_insert(1, {PLENA_MEDIA_DISK, "nuevo.dsk", {}}).has_value());
  ASSERT_TRUE(f.media_insert(2, {PLENA_MEDIA_CARTRIDGE, "juego.rom", three}).has_value());
  // Set after the insert as a recording would leave it, since insert_tape does not touch this
  // mark.
  f.recorded = true;
  auto units = f.media_list();
  ASSERT_EQ(units.size(), 3u);
  EXPECT_STREQ(units[0].label, "Cinta");
  EXPECT_STREQ(units[0].medium, "cinta.tap");
  EXPECT_EQ(units[0].modified, 1);
  EXPECT_STREQ(units[1].label, "Disco A");
  EXPECT_STREQ(units[1].medium, "nuevo.dsk");
  // A new blank disk is read like a file of its name and must be written back.
  EXPECT_EQ(units[1].sides, 1u);
  EXPECT_EQ(units[1].modified, 1);
  EXPECT_STREQ(units[2].label, "Cartucho");
  EXPECT_EQ(units[2].write_protected, 1);

  // Blocks count from 0, so 2 is the last of the three. The refusal texts count from 1, so block 0
  // is named there as block 1.
  ASSERT_TRUE(f.media_seek(0, 2).has_value());
  EXPECT_EQ(f.media_position(0)->position, 2u);
  EXPECT_EQ(f.media_position(0)->length, 3u);
  // For a drive the length is its number of cylinders: 40, because read_disk saw the extension
  // "dsk".
  EXPECT_EQ(f.media_position(1)->length, 40u);
  EXPECT_EQ(*f.media_blocks(0), R"([{"kind":1},{"kind":1},{"kind":1}])");
  // Works only because this family is built with Turns true; the refusals test gets an error for
  // the same order.
  ASSERT_TRUE(f.media_control(1, PLENA_MEDIA_TURN_OVER).has_value());
  ASSERT_TRUE(f.media_control(1, PLENA_MEDIA_PROTECT_ON).has_value());
  // units is a copy of the list, so it has to be fetched again to show the turn and the
  // protection.
  units = f.media_list();
  EXPECT_EQ(units[1].side_b, 1u);
  EXPECT_EQ(units[1].write_protected, 1);
  // Saving reaches tape_saved and disk_saved, which clear two different marks: recorded for the
  // tape, the file's flags for the disk.
  f.media_saved(0);
  f.media_saved(1);
  units = f.media_list();
  EXPECT_EQ(units[0].modified, 0);
  EXPECT_EQ(units[1].modified, 0);
  ASSERT_TRUE(f.media_eject(2).has_value());
  EXPECT_EQ(f.media_list()[2].loaded, 0);
}

}  // namespace
}  // namespace plena::sdk

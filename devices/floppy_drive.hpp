#pragma once
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "media/disk_files.hpp"
#include "media/disk_image.hpp"
#include "sdk/state_reader.hpp"
#include "sdk/state_writer.hpp"

namespace plena::devices {

// T-states of a delay in milliseconds at the machine's clock.
constexpr std::uint64_t ms_to_tstates(std::uint64_t clock_hz, std::uint64_t ms) noexcept {
  return clock_hz * ms / 1000;
}

// The mechanism of one floppy drive: the inserted disk as raw cells, the head, the rotation,
// the motor and ready lines and the index pulse. The controllers select it, step it, load
// its head, switch its motor and move over the cells one at a time. Its timed events run
// only when a controller catches up to a time.
class FloppyDrive {
 public:
  FloppyDrive(std::uint32_t sides, std::uint32_t cylinders, std::uint64_t clock_hz, bool connected = true);
  // The drive that answers a controller's unit with nothing attached.
  static FloppyDrive empty_slot();

  bool insert_disk(media::DiskImage&& disk);
  void eject();
  void turn_over(bool flipped_now);
  void set_write_protect_switch(bool on);
  void set_motor(bool on, std::uint64_t now);
  void set_head_loaded(bool loaded_now);
  // The controller's side select: the track is selected again without turning the disk.
  void select_head(std::uint32_t head_now);
  void step(bool inward);

  // The earlier of the motor and index events, if either is pending.
  std::optional<std::uint64_t> next_event() const;
  void run_to(std::uint64_t time);

  void update_track(unsigned divisor);
  void read_cell();
  bool write_cell(std::uint16_t value);

  // The controller's command that wrote cells has ended: what it wrote is whole.
  void settle_writes();
  // The disk as it stood before the command still writing began, so that a copy taken
  // in the middle of a sector never holds half of it. Without such a command, the disk.
  media::DiskImage settled_disk() const;
  bool writing() const { return !unsettled_tracks_.empty(); }

  void reset();
  // A controller reset puts the head back on cylinder 0 and re-reads the disk's lines.
  void rehome();
  void sanitize();
  // Motor and index events due more than `span` before `time` become due at `time`, so that
  // a loaded drive never turns through years of revolutions to catch up.
  void pull_up_events(std::uint64_t time, std::uint64_t span);
  void save_state(sdk::StateWriter& out) const;
  void load_state(sdk::StateReader& in);

  // A controller's read-data command found the sector with this id under the head and
  // hands its data to the machine.
  void note_sector_read(std::uint8_t sector_id);
  // Whether `loads` follows what the machine takes from the disk.
  bool tells_loads() const { return disk_system != media::DiskSystem::none; }
  // The machine runs the boot sector it read last.
  void note_boot_run() {
    ++loads;
    boot_sector_read = false;
  }

  const media::DiskImage* disk_image() const { return disk ? &*disk : nullptr; }
  media::DiskImage* disk_image() { return disk ? &*disk : nullptr; }

  bool connected;
  std::uint32_t sides;
  std::uint32_t cylinders;
  std::uint64_t clock_hz;
  std::optional<media::DiskImage> disk;
  bool loaded = false;
  bool selected = false;
  bool ready = false;
  bool motor_on = false;
  bool head_loaded = false;
  bool track0 = true;
  bool index = true;
  bool write_protected = true;
  bool unreadable = false;
  bool reads_weak = false;
  bool modified = false;
  bool flipped = false;
  bool write_protect_switch = false;
  std::uint32_t head = 0;
  std::uint32_t cylinder = 0;
  std::uint32_t position = 0;
  std::uint32_t track_length = 0;
  std::uint64_t track_index = 0;
  bool track_selected = false;
  std::uint16_t data = 0;
  std::uint32_t random = 1;
  std::uint64_t motor_event_at = 0;
  bool motor_event_pending = false;
  bool index_pulse = false;
  std::uint32_t index_count = 0;
  std::uint64_t index_event_at = 0;
  bool index_event_pending = false;
  // What the machine's disk system calls a file, set by the machine: with none the drive
  // does not tell a load from any other read.
  media::DiskSystem disk_system = media::DiskSystem::none;
  // Sectors of a file the read-data commands took and boot sectors the machine ran: the
  // loads from this drive, counted from power on.
  std::uint64_t loads = 0;
  // The last sector a read-data command took was the disk's boot sector.
  bool boot_sector_read = false;

 private:
  std::uint64_t ms(std::uint64_t milliseconds) const { return ms_to_tstates(clock_hz, milliseconds); }
  void drop_unsettled() { unsettled_tracks_.clear(); }
  // Whose each sector is, by the disk's catalogue as it stood at the last read; a disk put
  // in or written to has it worked out again.
  std::optional<media::SectorOwners> owners_;
  // Each track the running command wrote, as it was before its first cell changed.
  std::vector<std::pair<std::uint64_t, media::DiskTrack>> unsettled_tracks_;
  bool readable_disk_cylinders(std::uint32_t disk_cylinders) const;
  std::uint32_t step_limit() const;
  media::DiskTrack* current_track();
  void turn_without_head();
  std::uint32_t next_random(std::uint32_t s) const;
};

}  // namespace plena::devices

/*
 * Models a drive as a position moving round one track of the disk image. Stepping, side selection
 * and disk changes go through `update_track`, which picks the track and turns the disk a little;
 * `read_cell` and `write_cell` then advance one cell per call. Motor and index changes wait as
 * timed events until `run_to` reaches them. The first write to a track keeps a copy of it until
 * `settle_writes`, so that `settled_disk` can leave an unfinished command out.
 */
#include "devices/floppy_drive.hpp"

#include <algorithm>

#include "sdk/state_fields.hpp"

namespace plena::devices {

namespace {

constexpr char block_name[] = "floppy-drive";
constexpr std::uint16_t block_version = 2;

// One list serves saving and loading, so both agree on the order. The disk, `flipped` and the
// track selection are not in it; `sanitize` works the selection out again from head and cylinder.
constexpr auto fields = [](auto& io, auto& drive) {
  io.field("loaded", drive.loaded);
  io.field("selected", drive.selected);
  io.field("ready", drive.ready);
  io.field("motor_on", drive.motor_on);
  io.field("head_loaded", drive.head_loaded);
  io.field("track0", drive.track0);
  io.field("index", drive.index);
  io.field("write_protected", drive.write_protected);
  io.field("unreadable", drive.unreadable);
  io.field("reads_weak", drive.reads_weak);
  io.field("modified", drive.modified);
  io.field("head", drive.head);
  io.field("cylinder", drive.cylinder);
  io.field("position", drive.position);
  io.field("track_length", drive.track_length);
  io.field("data", drive.data);
  io.field("random", drive.random);
  io.pending_time("motor_event", drive.motor_event_pending, drive.motor_event_at);
  io.field("index_pulse", drive.index_pulse);
  io.field("index_count", drive.index_count);
  io.pending_time("index_event", drive.index_event_pending, drive.index_event_at);
};

}  // namespace

FloppyDrive::FloppyDrive(std::uint32_t sides_, std::uint32_t cylinders_, std::uint64_t clock_hz_, bool connected_)
    : connected(connected_), sides(sides_), cylinders(cylinders_), clock_hz(clock_hz_) {}

FloppyDrive FloppyDrive::empty_slot() {
  FloppyDrive drive(1, 40, 0, false);
  drive.track0 = false;
  drive.index = false;
  drive.write_protected = false;
  return drive;
}

// Drives read a few cylinders past their nominal count; 80-cylinder mechanisms reach further.
bool FloppyDrive::readable_disk_cylinders(std::uint32_t disk_cylinders) const {
  // A 40-cylinder drive takes disks of up to 52 cylinders, an 80-cylinder one up to 94.
  return disk_cylinders <= cylinders + (cylinders == 80 ? 14u : 12u);
}

std::uint32_t FloppyDrive::step_limit() const { return cylinders + (cylinders == 80 ? 4 : 2); }

bool FloppyDrive::insert_disk(media::DiskImage&& image) {
  if (!connected) {
    return false;
  }
  // A disk with too many cylinders still goes in, but no track of it is ever selected. This and
  // the next lines must read `image` before it is moved away.
  unreadable = !readable_disk_cylinders(image.cylinders);
  // The protection tab is the disk's: the next disk comes with its own, not the last one's.
  write_protect_switch = false;
  write_protected = image.write_protected;
  reads_weak = image.weak_data;
  disk = std::move(image);
  // The sector owners and the kept track copies describe the previous disk; put back into this
  // one, they would corrupt a saved copy.
  owners_.reset();
  drop_unsettled();
  loaded = true;
  modified = false;
  flipped = false;
  track_selected = false;
  if (selected && !head_loaded) {
    head_loaded = true;
    update_track(16);
  }
  update_track(2);
  // `eject` leaves `motor_on` as it was, so a disk put in while the motor runs is ready at once,
  // without the start-up delay.
  ready = motor_on;
  return true;
}

void FloppyDrive::eject() {
  write_protect_switch = false;
  ready = false;
  loaded = false;
  index = true;
  write_protected = true;
  unreadable = false;
  reads_weak = false;
  modified = false;
  flipped = false;
  disk.reset();
  owners_.reset();
  drop_unsettled();
  track_selected = false;
}

void FloppyDrive::turn_over(bool flipped_now) {
  if (!loaded) {
    return;
  }
  flipped = flipped_now;
  update_track(2);
}

void FloppyDrive::set_write_protect_switch(bool on) {
  write_protect_switch = on;
  if (disk) {
    write_protected = disk->write_protected || on;
  }
}

void FloppyDrive::set_motor(bool on, std::uint64_t now) {
  if (!loaded || on == motor_on) {
    return;
  }
  motor_on = on;
  // `ready` changes when this event runs, not here. At 4 MHz the 400 ms of a start are 1,600,000
  // T-states. Switching again before then replaces the event.
  motor_event_at = now + ms(on ? 400 : 300);
  motor_event_pending = true;
  // An index event still pending is kept, so a short motor stop does not shift the rotation.
  // Otherwise it resumes from the pulse's last state: 10 ms if the hole is at the sensor, 190 if
  // not.
  if (on && !index_event_pending) {
    index_event_at = now + ms(index_pulse ? 10 : 190);
    index_event_pending = true;
  }
}

void FloppyDrive::set_head_loaded(bool loaded_now) {
  if (!loaded || loaded_now == head_loaded) {
    return;
  }
  head_loaded = loaded_now;
  update_track(16);
}

void FloppyDrive::select_head(std::uint32_t head_now) {
  head = head_now;
  update_track(0);
}

void FloppyDrive::step(bool inward) {
  if (inward) {
    // With 40 cylinders the limit is 42, so the head stops at cylinder 41.
    if (cylinder + 1 < step_limit()) {
      ++cylinder;
    }
  } else if (cylinder > 0) {
    --cylinder;
  }
  track0 = cylinder == 0;
  update_track(34);
}

std::optional<std::uint64_t> FloppyDrive::next_event() const {
  if (motor_event_pending && index_event_pending) {
    return std::min(motor_event_at, index_event_at);
  }
  if (motor_event_pending) {
    return motor_event_at;
  }
  if (index_event_pending) {
    return index_event_at;
  }
  return std::nullopt;
}

void FloppyDrive::run_to(std::uint64_t time) {
  for (;;) {
    const bool motor_due = motor_event_pending && motor_event_at <= time;
    const bool index_due = index_event_pending && index_event_at <= time;
    if (!motor_due && !index_due) {
      return;
    }
    // On equal times the motor event goes first, so `ready` is up to date before the index pulse
    // changes.
    if (motor_due && !(index_due && index_event_at < motor_event_at)) {
      ready = motor_on && loaded;
      motor_event_pending = false;
      continue;
    }
    const bool pulse_ended = index_pulse;
    index_pulse = !index_pulse;
    // A revolution is counted when the hole leaves the sensor, not when it arrives.
    if (pulse_ended) {
      ++index_count;
    }
    // A revolution is 200 ms at 300 rpm, of which the hole passes the sensor for 10.
    if (motor_on && loaded) {
      // Added to the event's own time, not to `time`, so a late catch-up keeps the period exact.
      // At least 1 is added, since a clock too slow for the division would give 0 and the loop
      // would never end.
      index_event_at += std::max<std::uint64_t>(1, ms(index_pulse ? 10 : 190));
    } else {
      index_event_pending = false;
    }
  }
}

std::uint32_t FloppyDrive::next_random(std::uint32_t s) const {
  // The shifts and xors turn 0 into 0 for good, so 0 starts as 1; from 1 the next value is 270369.
  // The sequence depends on the saved `random` alone, so a restored drive repeats it.
  if (s == 0) {
    s = 1;
  }
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return s;
}

media::DiskTrack* FloppyDrive::current_track() {
  if (!disk || !track_selected || track_index >= disk->tracks.size()) {
    return nullptr;
  }
  media::DiskTrack& track = disk->tracks[track_index];
  // A track of no cells is no track at all: nothing passes under the head.
  return track.data.empty() ? nullptr : &track;
}

void FloppyDrive::update_track(unsigned divisor) {
  if (!loaded || !disk) {
    return;
  }
  // On a flipped disk head 0 meets side 1 and head 1 side 0; the minimum keeps the subtraction
  // from wrapping.
  const std::uint32_t side = flipped ? 1 - std::min<std::uint32_t>(head, 1) : head;
  if (unreadable || side >= disk->sides || cylinder >= disk->cylinders) {
    track_selected = false;
    return;
  }
  // The sides of a cylinder lie next to each other: cylinder 5, side 1 of a two-sided disk is
  // track 11.
  track_index = std::uint64_t{cylinder} * disk->sides + side;
  track_selected = true;
  if (track_index >= disk->tracks.size()) {
    track_length = 0;
  } else {
    track_length = static_cast<std::uint32_t>(disk->tracks[track_index].data.size());
    if (divisor != 0 && track_length != 0) {
      // The disk has turned by about 1/divisor of a revolution, give or take 9 percent.
      const std::uint32_t x1 = next_random(random);
      const std::uint32_t x2 = next_random(x1);
      random = x2;
      const std::int64_t j = static_cast<std::int64_t>(x1 % 10) + static_cast<std::int64_t>(x2 % 10) - 9;
      const std::int64_t length = track_length;
      const std::int64_t div = divisor;
      // For 6250 cells and a divisor of 34 the base is 183 cells, and `j` from -9 to 9 gives 167
      // to 199. The variation is smaller than the base, so the advance is never negative and the
      // cast holds.
      const std::int64_t advance = length / div + (j * length / div) / 100;
      position = static_cast<std::uint32_t>((position + static_cast<std::uint64_t>(advance)) % track_length);
    }
  }
  index = position == 0;
}

void FloppyDrive::turn_without_head() {
  if (loaded && motor_on) {
    // The position after the last cell is the same place as 0, so the count goes on from there to
    // 1. With a track length of 0 each call raises `index`, which lets a search for an ID field
    // end.
    position = position < track_length ? position + 1 : 1;
    index = position >= track_length;
  }
}

void FloppyDrive::read_cell() {
  media::DiskTrack* track = selected && ready && head_loaded ? current_track() : nullptr;
  if (track == nullptr) {
    if (loaded && motor_on) {
      // This value matches no gap, sync or mark cell, so the mark searches find nothing in it.
      data = 0x0100;
    }
    turn_without_head();
    return;
  }
  // A side change does not turn the disk, so the position can lie beyond the end of a shorter
  // track.
  if (position >= track_length || position >= track->data.size()) {
    position = 0;
  }
  const std::uint8_t flag = position < track->flags.size() ? track->flags[position] : 0;
  data = track->data[position];
  // The high byte is how a mark reaches the controllers: a flagged 0xA1 is read as 0xFFA1.
  if ((flag & media::cell_mark) != 0) {
    data |= 0xFF00;
  }
  if ((flag & media::cell_weak) != 0) {
    const std::uint32_t x1 = next_random(random);
    const std::uint32_t x2 = next_random(x1);
    random = x2;
    // Both remainders are at most 254, so the high byte is cleared and a weak cell is never read
    // as a mark.
    data = static_cast<std::uint16_t>((data & (x1 % 255)) | (x2 % 255));
  }
  ++position;
  index = position >= track_length;
}

bool FloppyDrive::write_cell(std::uint16_t value) {
  media::DiskTrack* track = selected && ready && head_loaded ? current_track() : nullptr;
  if (track == nullptr) {
    turn_without_head();
    return false;
  }
  if (position >= track_length || position >= track->data.size()) {
    position = 0;
  }
  bool written = false;
  // On a protected disk the head still passes the cell, so a controller's write takes its full
  // length but changes nothing.
  if (!write_protected) {
    const bool seen =
        std::ranges::any_of(unsettled_tracks_, [&](const auto& kept) { return kept.first == track_index; });
    // The copy must be taken before the cell changes, and once per track: a second one would
    // already hold part of the command's writes.
    if (!seen) unsettled_tracks_.emplace_back(track_index, *track);
    track->data[position] = static_cast<std::uint8_t>(value);
    if (position < track->flags.size()) {
      // Writing 0xFFA1 stores 0xA1 with the mark flag; a value below 0x100 clears the flags, the
      // weak one included.
      track->flags[position] = value >= 0x100 ? media::cell_mark : 0;
    }
    track->modified = true;
    modified = true;
    written = true;
    // The write may have changed the catalogue, so the owners are worked out again at the next
    // sector read.
    owners_.reset();
  }
  ++position;
  index = position >= track_length;
  return written;
}

void FloppyDrive::reset() {
  motor_event_pending = false;
  index_event_pending = false;
  index_pulse = false;
  index_count = 0;
  head = cylinder = position = track_length = 0;
  selected = ready = motor_on = head_loaded = false;
  // An empty slot is not connected and so does not report track 0.
  track0 = connected;
  index = true;
  data = 0;
  random = 1;
  track_selected = false;
  if (loaded && disk && !unreadable) {
    const std::uint32_t side = flipped ? 1 : 0;
    if (side < disk->sides && disk->cylinders > 0) {
      track_index = side;
      track_selected = true;
      track_length = side < disk->tracks.size() ? static_cast<std::uint32_t>(disk->tracks[side].data.size()) : 0;
      index = true;
    }
  }
}

void FloppyDrive::rehome() {
  head = 0;
  cylinder = 0;
  track0 = connected;
  index = true;
  if (loaded && disk) {
    unreadable = !readable_disk_cylinders(disk->cylinders);
    write_protected = disk->write_protected || write_protect_switch;
    update_track(2);
    ready = motor_on;
  } else {
    write_protected = connected;
    ready = false;
  }
}

void FloppyDrive::settle_writes() {
  if (unsettled_tracks_.empty()) return;
  drop_unsettled();
  // A copy taken while the command ran left these cells out, and may have cleared the
  // modified flag: the finished write has still to be saved.
  if (disk) modified = true;
}

media::DiskImage FloppyDrive::settled_disk() const {
  if (!disk) return {};
  media::DiskImage copy = *disk;
  for (const auto& [index, before] : unsettled_tracks_) {
    // Tracks written by finished commands have no kept copy and stay as they are.
    if (index < copy.tracks.size()) copy.tracks[index] = before;
  }
  return copy;
}

// Brings the fields back into range and rebuilds the track selection. Head and cylinder are
// corrected first because the track index is computed from them, and a head above 1 would wrap the
// flipped side.
void FloppyDrive::sanitize() {
  drop_unsettled();
  owners_.reset();
  boot_sector_read = false;
  if (disk) {
    write_protected = disk->write_protected || write_protect_switch;
  } else {
    loaded = false;
    ready = false;
    write_protected = connected;
  }
  if (head > 1 || (head == 1 && sides == 1)) {
    head = 0;
  }
  if (cylinder >= step_limit()) {
    cylinder = 0;
  }
  track0 = connected && cylinder == 0;
  track_selected = false;
  if (disk && loaded && !unreadable) {
    const std::uint32_t side = flipped ? 1 - head : head;
    if (side < disk->sides && cylinder < disk->cylinders) {
      track_index = std::uint64_t{cylinder} * disk->sides + side;
      track_selected = true;
      track_length =
          track_index < disk->tracks.size() ? static_cast<std::uint32_t>(disk->tracks[track_index].data.size()) : 0;
      // A position equal to the length is valid: it is where the head stands after the last cell,
      // and the next access wraps it.
      if (position > track_length) {
        position = 0;
      }
    }
  }
}

void FloppyDrive::note_sector_read(std::uint8_t sector_id) {
  if (disk_system == media::DiskSystem::none || !disk) return;
  // The catalogue is read when a sector is first taken after a disk change or a write, not on each
  // read.
  if (!owners_) owners_.emplace(disk_system, *disk);
  if (owners_->loads(track_index, sector_id)) ++loads;
  // Set anew on each read, so just the last sector counts; the boot load itself is added by
  // `note_boot_run`.
  boot_sector_read = owners_->boot(track_index, sector_id);
}

void FloppyDrive::pull_up_events(std::uint64_t time, std::uint64_t span) {
  for (std::uint64_t* at : {&motor_event_at, &index_event_at}) {
    // The first comparison keeps the unsigned subtraction from wrapping for events still to come.
    // Times without a pending event may move too, which has no effect, as `next_event` and
    // `run_to` check the flags.
    if (*at < time && time - *at > span) {
      *at = time;
    }
  }
}

void FloppyDrive::save_state(sdk::StateWriter& out) const {
  sdk::save_block(out, block_name, block_version, *this, fields);
}

void FloppyDrive::load_state(sdk::StateReader& in) { sdk::load_block(in, block_name, block_version, *this, fields); }

}  // namespace plena::devices

#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "sdk/adapter_support.hpp"
#include "sdk/messages.hpp"
#include "sdk/plena_core.h"
#include "util/file_name.hpp"

// The media operations of every family with numbered units (a tape deck, disk drives,
// cartridge slots), written once over a small table that each family builds from its own
// hardware. The table points at the family's tape player and drives; what a unit does with
// a medium (reading a format, pressing play, catching a controller up) stays the family's.
namespace plena::sdk {

enum class UnitKind : std::uint8_t { tape, disk, cartridge };

// Bit 0 of a medium record's flags: the medium must be written back (a new blank disk).
inline constexpr std::uint32_t medium_modified = 1;

inline constexpr std::size_t max_media_units = 8;

// The records media_list hands out; they live in the family until its next media_list.
using MediaRecords = std::array<plena_media_unit, max_media_units>;

// One unit as the family sees it now. Deck, Drive and File are the family's tape player,
// floppy drive and medium record types.
template <class Deck, class Drive, class File>
struct MediaUnit {
  UnitKind kind = UnitKind::tape;
  std::uint32_t index = 0;            // the drive or cartridge slot behind the unit
  const Deck* deck = nullptr;         // tape
  const Drive* drive = nullptr;       // disk; null reads as an empty drive
  const File* file = nullptr;         // tape and disk: the medium as the host gave it
  bool modified = false;              // tape: blocks recorded since insertion or the last save
  bool loaded = false;                // cartridge: an image is plugged in
  const std::string* name = nullptr;  // cartridge: the image's name
};

// The units in number order; a family builds it afresh for every operation, so a drive
// that an option adds or takes away is never stale.
template <class Deck, class Drive, class File>
class MediaTable {
 public:
  using Unit = MediaUnit<Deck, Drive, File>;

  void add(const Unit& unit) {
    if (count_ < units_.size()) {
      units_[count_++] = unit;
    }
  }
  const Unit* find(std::uint32_t number) const { return number < count_ ? &units_[number] : nullptr; }
  std::span<const Unit> units() const { return {units_.data(), count_}; }

 private:
  std::array<Unit, max_media_units> units_{};
  std::size_t count_ = 0;
};

// The answers in which each family has its own wording or its own hardware.
struct MediaRules {
  std::string_view position_no_unit;   // media_position of a number that names no unit
  std::string_view save_no_unit;       // media_save of a number that names no unit
  std::string_view save_cartridge;     // media_save of a cartridge slot
  std::string_view tape_only_no_unit;  // media_blocks and media_seek ("{}" the operation) of no unit
  std::string_view cartridge_orders;   // media_control of a cartridge slot
  std::string_view drive_orders;       // media_control of a drive with an order it lacks
  bool drives_turn_over = true;
  // A cartridge slot answers media_position with zeros; a family whose slot has no position
  // at all refuses it as unsupported, with position_no_unit's text.
  bool cartridge_position = true;
};

// A blank tape needs a format that can be written: the extension's row of the family's tape
// table (null when there is none) with a writer; otherwise the family's refusal.
template <class Row>
Result<void> check_blank_tape(const Row* row, std::string refusal) {
  if (row == nullptr || row->writer == nullptr) {
    return std::unexpected(CoreError{PLENA_STATUS_MEDIA_UNSUPPORTED, std::move(refusal)});
  }
  return {};
}

// A block's entry in media_blocks from what the tape player tells of it (kind name, bytes,
// milliseconds); a header gets its type and name.
template <class Info>
nlohmann::json block_entry(const Info& info) {
  return {{"bytes", info.bytes}, {"kind", info.name}, {"ms", info.ms}};
}
inline void mark_header(nlohmann::json& entry, unsigned type, std::string name) {
  entry["kind"] = "header";
  entry["header_type"] = type;
  entry["name"] = std::move(name);
}

// The tape as a file: the file as inserted with what the machine recorded appended, in the
// format of the extension it came with. `row` is that extension's row of the family's
// tape table (null when there is none).
template <class Row, class File, class Blocks>
Result<std::vector<std::uint8_t>> write_tape_file(bool inserted, const Row* row, const File& file,
                                                  const Blocks& recorded) {
  if (!inserted) {
    return std::unexpected(CoreError{PLENA_STATUS_UNSUPPORTED, std::string(msg::save_no_tape)});
  }
  if (row == nullptr || row->writer == nullptr) {
    return std::unexpected(CoreError{PLENA_STATUS_UNSUPPORTED, fmt::format(msg::tape_not_savable, file.file_name)});
  }
  auto written = row->writer(file.bytes, recorded);
  if (!written) {
    return std::unexpected(CoreError{PLENA_STATUS_MEDIA_UNSUPPORTED,
                                     fmt::format(msg::medium_error, file.file_name, written.error().message)});
  }
  return std::move(*written);
}

namespace feature {
template <class F>
concept disk_units = requires(F& f, std::uint32_t drive) {
  f.eject_disk(drive);
};
// A family with one cartridge slot may leave out the slot number.
template <class F>
concept cartridge_slots = requires(F& f, std::uint32_t slot) {
  f.eject_cartridge(slot);
};
template <class F>
concept cartridge_units = cartridge_slots<F> || requires(F& f) {
  f.eject_cartridge();
};
// A family whose machine can hold its deck running past the tape's last pulse (a motor
// relay still closed, a loader still waiting for the signal).
template <class F>
concept driven_tape = requires(const F& f) {
  { f.tape_driven() } -> std::convertible_to<bool>;
};
}  // namespace feature

// The eight media operations and media_saved over a family's table, as a base of the
// family's machine (`class M : public MediaUnits<M>`), so that the adapter and the tests
// call them as the family's own. The family gives `media_table()`, `media_rules`, the
// `media_records` storage and the steps of its units:
// tape: check_tape, blank_tape, insert_tape, eject_tape, play_tape, stop_tape, rewind_tape,
// seek_tape, write_tape, tape_saved, tape_block_entry; disk: read_disk, blank_disk,
// insert_disk, eject_disk, protect_disk, set_disk_side, write_disk, disk_saved; cartridge:
// insert_cartridge, eject_cartridge (without the slot where there is only one). The adapter
// has checked the arguments and the order.
template <class Family>
class MediaUnits {
 public:
  std::span<const plena_media_unit> media_list() {
    Family& f = self();
    const auto table = f.media_table();
    std::uint32_t count = 0;
    for (const auto& unit : table.units()) {
      f.media_records[count++] = unit_record(unit);
    }
    return {f.media_records.data(), count};
  }

  Result<void> media_insert(std::uint32_t number, const ContentView& content) {
    const auto table = self().media_table();
    const auto* unit = table.find(number);
    if (unit == nullptr) {
      return refusal(PLENA_STATUS_INVALID_ARGUMENT, fmt::format(msg::no_such_unit, "media_insert"));
    }
    const std::string extension = lowercase_extension(content.name);
    const bool blank = content.bytes.empty();
    switch (unit->kind) {
      case UnitKind::tape: {
        if (blank) {
          if (auto allowed = self().blank_tape(extension); !allowed) {
            return std::unexpected(std::move(allowed.error()));
          }
          self().insert_tape({}, content, extension);
          return {};
        }
        auto blocks = self().check_tape(extension, content);
        if (!blocks) {
          return std::unexpected(std::move(blocks.error()));
        }
        self().insert_tape(std::move(*blocks), content, extension);
        return {};
      }
      case UnitKind::disk:
        if constexpr (feature::disk_units<Family>) {
          return put_disk(unit->index, extension, content);
        }
        break;
      case UnitKind::cartridge:
        if (blank) {
          return refusal(PLENA_STATUS_MEDIA_UNSUPPORTED, msg::no_blank_cartridge);
        }
        if constexpr (feature::cartridge_slots<Family>) {
          return self().insert_cartridge(unit->index, content);
        } else if constexpr (feature::cartridge_units<Family>) {
          return self().insert_cartridge(content);
        }
        break;
    }
    return {};
  }

  Result<void> media_eject(std::uint32_t number) {
    const auto table = self().media_table();
    const auto* unit = table.find(number);
    if (unit == nullptr) {
      return refusal(PLENA_STATUS_INVALID_ARGUMENT, fmt::format(msg::no_such_unit, "media_eject"));
    }
    if (unit->kind == UnitKind::tape) {
      self().eject_tape();
    } else if constexpr (feature::disk_units<Family> || feature::cartridge_units<Family>) {
      eject_unit(*unit);
    }
    return {};
  }

  Result<plena_media_position> media_position(std::uint32_t number) const {
    const auto table = self().media_table();
    const auto* unit = table.find(number);
    if (unit == nullptr) {
      return refusal(PLENA_STATUS_INVALID_ARGUMENT, Family::media_rules.position_no_unit);
    }
    if (unit->kind == UnitKind::tape) {
      const auto& deck = *unit->deck;
      bool active = deck.playing;
      if constexpr (feature::driven_tape<Family>) active = active || self().tape_driven();
      return plena_media_position{deck.block, deck.blocks.size(), static_cast<std::uint8_t>(active)};
    }
    if (unit->kind == UnitKind::cartridge && !Family::media_rules.cartridge_position) {
      return refusal(PLENA_STATUS_UNSUPPORTED, Family::media_rules.position_no_unit);
    }
    // A cartridge has no position: it reports zeros, as does a drive the machine lost.
    if (unit->kind == UnitKind::cartridge || unit->drive == nullptr) {
      return plena_media_position{};
    }
    const auto& drive = *unit->drive;
    const std::uint64_t cylinders = drive.loaded && drive.disk ? drive.disk->cylinders : 0;
    return plena_media_position{drive.cylinder, cylinders, static_cast<std::uint8_t>(drive.motor_on),
                                static_cast<std::uint8_t>(drive.tells_loads()), drive.loads};
  }

  Result<void> media_control(std::uint32_t number, std::uint32_t order) {
    const auto table = self().media_table();
    const auto* unit = table.find(number);
    if (unit == nullptr) {
      return refusal(PLENA_STATUS_INVALID_ARGUMENT, fmt::format(msg::no_such_unit, "media_control"));
    }
    switch (unit->kind) {
      case UnitKind::tape: return control_tape(order);
      case UnitKind::cartridge: return refusal(PLENA_STATUS_UNSUPPORTED, Family::media_rules.cartridge_orders);
      case UnitKind::disk:
        if constexpr (feature::disk_units<Family>) {
          return control_disk(*unit, order);
        }
        break;
    }
    return {};
  }

  Result<std::vector<std::uint8_t>> media_save(std::uint32_t number) {
    const auto table = self().media_table();
    const auto* unit = table.find(number);
    if (unit == nullptr) {
      return refusal(PLENA_STATUS_INVALID_ARGUMENT, Family::media_rules.save_no_unit);
    }
    switch (unit->kind) {
      case UnitKind::tape: return self().write_tape();
      case UnitKind::cartridge: return refusal(PLENA_STATUS_UNSUPPORTED, Family::media_rules.save_cartridge);
      case UnitKind::disk:
        if (unit->drive == nullptr || !unit->drive->loaded || !unit->drive->disk) {
          return refusal(PLENA_STATUS_UNSUPPORTED, msg::save_no_disk);
        }
        if constexpr (feature::disk_units<Family>) {
          return self().write_disk(unit->index);
        }
        break;
    }
    return std::vector<std::uint8_t>{};
  }

  void media_saved(std::uint32_t number) {
    const auto table = self().media_table();
    const auto* unit = table.find(number);
    if (unit == nullptr) {
      return;
    }
    if (unit->kind == UnitKind::tape) {
      self().tape_saved();
    } else if constexpr (feature::disk_units<Family>) {
      if (unit->kind == UnitKind::disk) {
        self().disk_saved(unit->index);
      }
    }
  }

  Result<std::string> media_blocks(std::uint32_t number) const {
    const auto table = self().media_table();
    const auto* unit = table.find(number);
    if (auto refused = tape_unit_only(unit, "media_blocks"); !refused) {
      return std::unexpected(std::move(refused.error()));
    }
    nlohmann::json list = nlohmann::json::array();
    for (const auto& block : unit->deck->blocks) {
      list.push_back(self().tape_block_entry(block));
    }
    return list.dump();
  }

  Result<void> media_seek(std::uint32_t number, std::uint32_t block) {
    const auto table = self().media_table();
    const auto* unit = table.find(number);
    if (auto refused = tape_unit_only(unit, "media_seek"); !refused) {
      return refused;
    }
    if (block >= unit->deck->blocks.size()) {
      return refusal(PLENA_STATUS_INVALID_ARGUMENT, fmt::format(msg::seek_past_end, std::uint64_t{block} + 1));
    }
    self().seek_tape(block);
    return {};
  }

 private:
  template <class Unit>
  static plena_media_unit unit_record(const Unit& unit) {
    plena_media_unit out{};
    switch (unit.kind) {
      case UnitKind::tape:
        out.kind = PLENA_MEDIA_TAPE;
        out.label = msg::tape_label.data();
        out.loaded = static_cast<std::uint8_t>(unit.deck->inserted);
        out.medium = unit.deck->inserted ? medium_name(unit.file->file_name) : nullptr;
        out.modified = static_cast<std::uint8_t>(unit.modified);
        break;
      case UnitKind::disk: {
        out.kind = PLENA_MEDIA_DISK;
        out.label = unit.index == 0 ? msg::disk_a_label.data() : msg::disk_b_label.data();
        if (unit.drive == nullptr) {
          break;
        }
        const auto& drive = *unit.drive;
        const bool loaded = drive.loaded && drive.disk;
        if (loaded) {
          out.medium = medium_name(unit.file->file_name);
          out.loaded = 1;
          out.modified = static_cast<std::uint8_t>(drive.modified || (unit.file->flags & medium_modified) != 0);
          out.sides = drive.disk->sides;
          out.side_b = drive.flipped ? 1 : 0;
        }
        // With a disk in, the drive's protection is the image's own or the switch.
        out.write_protected =
            static_cast<std::uint8_t>(drive.write_protect_switch || (loaded && drive.write_protected));
        break;
      }
      case UnitKind::cartridge:
        out.kind = PLENA_MEDIA_CARTRIDGE;
        out.label = msg::cartridge_label.data();
        out.loaded = static_cast<std::uint8_t>(unit.loaded);
        out.medium = unit.loaded && unit.name != nullptr ? medium_name(*unit.name) : nullptr;
        out.write_protected = 1;
        break;
    }
    return out;
  }

  static const char* medium_name(const std::string& name) { return name.empty() ? nullptr : name.c_str(); }

  static std::unexpected<CoreError> refusal(plena_status status, std::string_view text) {
    return std::unexpected(CoreError{status, std::string(text)});
  }

  template <class Unit>
  static Result<void> tape_unit_only(const Unit* unit, std::string_view operation) {
    if (unit == nullptr) {
      return refusal(PLENA_STATUS_INVALID_ARGUMENT,
                     fmt::format(fmt::runtime(Family::media_rules.tape_only_no_unit), operation));
    }
    if (unit->kind != UnitKind::tape) {
      return refusal(PLENA_STATUS_UNSUPPORTED, fmt::format(msg::not_a_tape, operation));
    }
    return {};
  }

  Result<void> control_tape(std::uint32_t order) {
    switch (order) {
      case PLENA_MEDIA_PLAY: self().play_tape(); return {};
      case PLENA_MEDIA_STOP: self().stop_tape(); return {};
      case PLENA_MEDIA_REWIND: self().rewind_tape(); return {};
      case PLENA_MEDIA_TURN_OVER: return refusal(PLENA_STATUS_UNSUPPORTED, msg::tape_not_turned);
      default: return refusal(PLENA_STATUS_UNSUPPORTED, msg::tape_no_protect);
    }
  }

  template <class Unit>
  Result<void> control_disk(const Unit& unit, std::uint32_t order) {
    if (order == PLENA_MEDIA_PROTECT_ON || order == PLENA_MEDIA_PROTECT_OFF) {
      self().protect_disk(unit.index, order == PLENA_MEDIA_PROTECT_ON);
      return {};
    }
    if constexpr (Family::media_rules.drives_turn_over) {
      if (order == PLENA_MEDIA_TURN_OVER) {
        self().set_disk_side(unit.index, unit.drive != nullptr && !unit.drive->flipped);
        return {};
      }
    }
    return refusal(PLENA_STATUS_UNSUPPORTED, Family::media_rules.drive_orders);
  }

  Result<void> put_disk(std::uint32_t drive, const std::string& extension, const ContentView& content) {
    if (!content.bytes.empty()) {
      auto image = self().read_disk(extension, content);
      if (!image) {
        return std::unexpected(std::move(image.error()));
      }
      self().insert_disk(drive, std::move(*image), content, false);
      return {};
    }
    auto made = self().blank_disk(extension);
    if (!made) {
      return std::unexpected(std::move(made.error()));
    }
    // The new disk is read like a file of its name, and marked to be written back.
    const ContentView generated{content.kind, content.name, *made};
    auto image = self().read_disk(extension, generated);
    if (!image) {
      return std::unexpected(std::move(image.error()));
    }
    self().insert_disk(drive, std::move(*image), generated, true);
    return {};
  }

  template <class Unit>
  void eject_unit(const Unit& unit) {
    if constexpr (feature::disk_units<Family>) {
      if (unit.kind == UnitKind::disk) {
        self().eject_disk(unit.index);
      }
    }
    if constexpr (feature::cartridge_slots<Family>) {
      if (unit.kind == UnitKind::cartridge) {
        self().eject_cartridge(unit.index);
      }
    } else if constexpr (feature::cartridge_units<Family>) {
      if (unit.kind == UnitKind::cartridge) {
        self().eject_cartridge();
      }
    }
  }

  Family& self() { return static_cast<Family&>(*this); }
  const Family& self() const { return static_cast<const Family&>(*this); }
};

}  // namespace plena::sdk

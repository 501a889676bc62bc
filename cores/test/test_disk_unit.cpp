// The test disk unit: a medium of plain bytes that options write to, so the host's
// working copies, write-back and blank-medium naming can be exercised without a drive.
#include "cores/test/test_messages.hpp"
#include "cores/test/test_pattern_machine.hpp"

namespace plena::cores::test {

namespace {

// Copies the text into a string the error owns, so it outlives any view the caller passed.
sdk::CoreError error(plena_status code, std::string_view text) { return sdk::CoreError{code, std::string(text)}; }

}  // namespace

// Rebuilds the single descriptor from the current fields and returns a view of media_unit_, so the
// next call overwrites what an earlier one returned. The name points into disk_name_ and must not
// be used after an insert or the new_disk option assigns that string.
std::span<const plena_media_unit> TestPatternMachine::media_list() {
  if (!has_disk_) {
    return {};
  }
  const bool loaded = disk_loaded();
  media_unit_ = plena_media_unit{PLENA_MEDIA_DISK,
                                 msg::disk_label.data(),
                                 loaded ? disk_name_.c_str() : nullptr,
                                 static_cast<std::uint8_t>(loaded ? 1 : 0),
                                 static_cast<std::uint8_t>(disk_modified_ ? 1 : 0),
                                 loaded ? 1u : 0u,
                                 0,
                                 static_cast<std::uint8_t>(disk_write_protected_ ? 1 : 0)};
  return std::span<const plena_media_unit>(&media_unit_, 1);
}

sdk::Result<void> TestPatternMachine::media_insert(std::uint32_t unit, const sdk::ContentView& content) {
  if (unit != 0 || !has_disk_) {
    return std::unexpected(error(PLENA_STATUS_INVALID_ARGUMENT, msg::insert_no_unit));
  }
  // The bytes are copied, so the disk does not depend on the caller's buffer afterwards.
  disk_.emplace(content.bytes.begin(), content.bytes.end());
  // Sums left here by disk_ram_add belong to the former disk and must not show up on the new one.
  disk_ram_.fill(0);
  disk_name_ = std::string(content.name);
  // A content without bytes is a new blank disk, which has yet to be written out.
  disk_modified_ = content.bytes.empty();
  return {};
}

sdk::Result<void> TestPatternMachine::media_eject(std::uint32_t unit) {
  if (unit != 0 || !has_disk_) {
    return std::unexpected(error(PLENA_STATUS_INVALID_ARGUMENT, msg::eject_no_unit));
  }
  // Emptying the optional is what makes disk_loaded() false. Ejecting with no disk in the unit
  // also succeeds.
  disk_.reset();
  disk_modified_ = false;
  return {};
}

sdk::Result<plena_media_position> TestPatternMachine::media_position(std::uint32_t unit) const {
  if (unit != 0 || !has_disk_) {
    return std::unexpected(error(PLENA_STATUS_INVALID_ARGUMENT, msg::position_no_unit));
  }
  // The offset stays 0 and the length is the byte count. The activity flag is set while
  // disk_activity_ is above 0, which a disk_write brings about by setting it to 3.
  return plena_media_position{0, disk_loaded() ? disk_->size() : 0,
                              static_cast<std::uint8_t>(disk_activity_ > 0 ? 1 : 0)};
}

sdk::Result<void> TestPatternMachine::media_control(std::uint32_t unit, std::uint32_t order) {
  if (!has_disk_) {
    return std::unexpected(error(PLENA_STATUS_UNSUPPORTED, msg::control_no_units));
  }
  if (unit != 0) {
    return std::unexpected(error(PLENA_STATUS_INVALID_ARGUMENT, msg::control_no_unit));
  }
  if (order == PLENA_MEDIA_PROTECT_ON || order == PLENA_MEDIA_PROTECT_OFF) {
    // Protection belongs to the unit: it can be set with no disk inside, and inserting or ejecting
    // leaves it as it was.
    disk_write_protected_ = order == PLENA_MEDIA_PROTECT_ON;
    return {};
  }
  return std::unexpected(error(PLENA_STATUS_UNSUPPORTED, msg::control_unsupported));
}

sdk::Result<std::span<const std::uint8_t>> TestPatternMachine::media_save(std::uint32_t unit) const {
  // A disk of zero bytes still counts as loaded and saves as an empty span; an empty unit is an
  // error.
  if (unit != 0 || !has_disk_ || !disk_loaded()) {
    return std::unexpected(error(PLENA_STATUS_UNSUPPORTED, msg::save_no_disk));
  }
  // A view of the disk's own storage, valid until a write, insert or eject changes the vector.
  return std::span<const std::uint8_t>(*disk_);
}

// Saving leaves the modified mark set; it goes when this call confirms the write, so an attempt
// that failed still shows as unsaved.
void TestPatternMachine::media_saved(std::uint32_t) { disk_modified_ = false; }

}  // namespace plena::cores::test

/*
 * Saves and loads the controller through one field list and repairs values that the rest of the
 * code could not work with. The constructor's settings, the attached drives and now_ are not in
 * the block, so loading needs a controller already built and wired for the same machine. sanitize
 * belongs after load_state, before the controller runs.
 */
#include "devices/wd17xx.hpp"
#include "sdk/state_fields.hpp"

namespace plena::devices {

namespace {

constexpr char block_name[] = "wd17xx";
constexpr std::uint16_t block_version = 1;

}  // namespace

// Self is const when saving and mutable when loading, which lets one list serve both.
template <class Io, class Self>
void Wd17xx::state_fields(Io& io, Self& fdc) {
  io.field("current_unit", fdc.current_unit_);
  io.field("direction_in", fdc.direction_in_);
  io.field("dden", fdc.dden_);
  io.field("intrq", fdc.intrq_);
  io.field("datarq", fdc.datarq_);
  io.field("head_load", fdc.head_load_);
  io.field("hlt", fdc.hlt_);
  io.field("state", fdc.state_);
  io.field("read_id", fdc.read_id_);
  io.field("status_type2", fdc.status_type2_);
  io.field("id_mark", fdc.id_mark_);
  io.field("id_track", fdc.id_track_);
  io.field("id_head", fdc.id_head_);
  io.field("id_sector", fdc.id_sector_);
  io.field("id_length", fdc.id_length_);
  io.field("sector_length", fdc.sector_length_);
  io.field("ddam", fdc.ddam_);
  io.field("rev", fdc.rev_);
  io.field("data_check_head", fdc.data_check_head_);
  io.field("data_multisector", fdc.data_multisector_);
  io.field("data_offset", fdc.data_offset_);
  io.field("command", fdc.command_);
  io.field("status", fdc.status_.bits);
  io.field("track", fdc.track_);
  io.field("sector", fdc.sector_);
  io.field("data", fdc.data_);
  io.field("crc", fdc.crc_);
  io.pending_time("wait_index", fdc.wait_index_pending_, fdc.wait_index_);
  fdc_event_fields(io, fdc.events_);
}

void Wd17xx::save_state(sdk::StateWriter& out) const {
  sdk::save_block(out, block_name, block_version, *this, [](auto& io, auto& fdc) { state_fields(io, fdc); });
}

void Wd17xx::load_state(sdk::StateReader& in) {
  sdk::load_block(in, block_name, block_version, *this, [](auto& io, auto& fdc) { state_fields(io, fdc); });
}

// Each bad field is replaced on its own, so the rest of the loaded state survives. The sector
// length is always recomputed: size code 2 gives 512, and code 6 does too, as only the low two
// bits count.
void Wd17xx::sanitize() {
  if (current_unit_ > 3) {
    current_unit_ = 0;
  }
  if (state_ > State::read_address) {
    state_ = State::idle;
  }
  if (id_mark_ != IdMark::none && id_mark_ != IdMark::id_field && id_mark_ != IdMark::data_mark) {
    id_mark_ = IdMark::none;
  }
  // The count is tested first, so the kinds are looked at only when it fits the list. A bad list
  // is emptied whole.
  if (events_.count > events_.capacity || !events_.kinds_up_to(Event::lost_data)) {
    events_.count = 0;
  }
  if (data_check_head_ < -1 || data_check_head_ > 1) {
    data_check_head_ = -1;
  }
  // Only an ID's size code gives a sector length.
  sector_length_ = 128u << (id_length_ & 3);
}

}  // namespace plena::devices

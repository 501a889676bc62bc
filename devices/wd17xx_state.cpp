#include <algorithm>

#include "devices/wd17xx.hpp"
#include "sdk/state_fields.hpp"

namespace plena::devices {

namespace {

constexpr char block_name[] = "wd17xx";
constexpr std::uint16_t block_version = 1;

constexpr auto fields = [](auto& io, auto& fdc) {
  io.field("current_unit", fdc.current_unit);
  io.field("direction_in", fdc.direction_in);
  io.field("dden", fdc.dden);
  io.field("intrq", fdc.intrq);
  io.field("datarq", fdc.datarq);
  io.field("head_load", fdc.head_load);
  io.field("hlt", fdc.hlt);
  io.field("state", fdc.state);
  io.field("read_id", fdc.read_id);
  io.field("status_type2", fdc.status_type2);
  io.field("id_mark", fdc.id_mark);
  io.field("id_track", fdc.id_track);
  io.field("id_head", fdc.id_head);
  io.field("id_sector", fdc.id_sector);
  io.field("id_length", fdc.id_length);
  io.field("sector_length", fdc.sector_length);
  io.field("ddam", fdc.ddam);
  io.field("rev", fdc.rev);
  io.field("data_check_head", fdc.data_check_head);
  io.field("data_multisector", fdc.data_multisector);
  io.field("data_offset", fdc.data_offset);
  io.field("command", fdc.command);
  io.field("status", fdc.status);
  io.field("track", fdc.track);
  io.field("sector", fdc.sector);
  io.field("data", fdc.data);
  io.field("crc", fdc.crc);
  io.pending_time("wait_index", fdc.wait_index_pending, fdc.wait_index);
  fdc_event_fields(io, fdc.events);
};

}  // namespace

void Wd17xx::save_state(sdk::StateWriter& out) const { sdk::save_block(out, block_name, block_version, *this, fields); }

void Wd17xx::load_state(sdk::StateReader& in) { sdk::load_block(in, block_name, block_version, *this, fields); }

void Wd17xx::sanitize() {
  if (current_unit > 3) {
    current_unit = 0;
  }
  if (state > 8) {
    state = 0;
  }
  if (id_mark != 0 && id_mark != 2 && id_mark != 3) {
    id_mark = 0;
  }
  if (events.count > FdcEventList::capacity) {
    events.count = 0;
  }
  // An event of a kind the controller does not have could never be dispatched.
  if (std::any_of(events.slots.begin(), events.slots.end(),
                  [](const FdcEventList::Event& e) { return e.kind > event_lost_data; })) {
    events.count = 0;
  }
  if (data_check_head < -1 || data_check_head > 1) {
    data_check_head = -1;
  }
  // Only an ID's size code gives a sector length.
  sector_length = 128u << (id_length & 3);
}

}  // namespace plena::devices

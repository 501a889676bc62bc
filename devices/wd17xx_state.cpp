#include <algorithm>

#include "devices/wd17xx.hpp"

namespace plena::devices {

namespace {

constexpr char block_name[] = "wd17xx";
constexpr std::uint16_t block_version = 1;

}  // namespace

void Wd17xx::save_state(sdk::StateWriter& out) const {
  out.begin_block(block_name, block_version);
  out.put_u8(current_unit);
  for (bool flag : {direction_in, dden, intrq, datarq, head_load, hlt}) {
    out.put_bool(flag);
  }
  out.put_u8(state);
  out.put_bool(read_id);
  out.put_bool(status_type2);
  out.put_u8(id_mark);
  out.put_u32(id_track);
  out.put_u32(id_head);
  out.put_u32(id_sector);
  out.put_u32(id_length);
  out.put_u32(sector_length);
  out.put_bool(ddam);
  out.put_u32(rev);
  out.put_u32(static_cast<std::uint32_t>(data_check_head));
  out.put_bool(data_multisector);
  out.put_u32(data_offset);
  out.put_u8(command);
  out.put_u8(status);
  out.put_u8(track);
  out.put_u8(sector);
  out.put_u8(data);
  out.put_u16(crc);
  out.put_u64(wait_index_pending ? std::uint64_t{wait_index} + 1 : 0);
  events.save(out);
  out.end_block();
}

void Wd17xx::load_state(sdk::StateReader& in) {
  in.begin_block(block_name, block_version);
  in.read_u8("current_unit", current_unit);
  in.read_bool("direction_in", direction_in);
  in.read_bool("dden", dden);
  in.read_bool("intrq", intrq);
  in.read_bool("datarq", datarq);
  in.read_bool("head_load", head_load);
  in.read_bool("hlt", hlt);
  in.read_u8("state", state);
  in.read_bool("read_id", read_id);
  in.read_bool("status_type2", status_type2);
  in.read_u8("id_mark", id_mark);
  in.read_u32("id_track", id_track);
  in.read_u32("id_head", id_head);
  in.read_u32("id_sector", id_sector);
  in.read_u32("id_length", id_length);
  in.read_u32("sector_length", sector_length);
  in.read_bool("ddam", ddam);
  in.read_u32("rev", rev);
  std::uint32_t check_head = static_cast<std::uint32_t>(data_check_head);
  in.read_u32("data_check_head", check_head);
  data_check_head = static_cast<std::int32_t>(check_head);
  in.read_bool("data_multisector", data_multisector);
  in.read_u32("data_offset", data_offset);
  in.read_u8("command", command);
  in.read_u8("status", status);
  in.read_u8("track", track);
  in.read_u8("sector", sector);
  in.read_u8("data", data);
  in.read_u16("crc", crc);
  std::uint64_t stored_wait = wait_index_pending ? std::uint64_t{wait_index} + 1 : 0;
  in.read_u64("wait_index", stored_wait);
  wait_index_pending = stored_wait >= 1 && stored_wait <= (std::uint64_t{1} << 32);
  wait_index = wait_index_pending ? static_cast<std::uint32_t>(stored_wait - 1) : 0;
  events.load(in);
  in.end_block();
}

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

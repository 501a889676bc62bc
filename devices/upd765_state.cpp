#include <algorithm>

#include "devices/upd765.hpp"

namespace plena::devices {

namespace {

constexpr char block_name[] = "upd765";
constexpr std::uint16_t block_version = 1;

}  // namespace

void Upd765::save_state(sdk::StateWriter& out) const {
  out.begin_block(block_name, block_version);
  out.put_u32(stp_rate);
  out.put_u32(hut_time);
  out.put_u32(hld_time);
  out.put_bool(non_dma);
  out.put_bool(first_rw);
  out.put_u8(intrq);
  out.put_u8(state);
  out.put_u32(id_track);
  out.put_u32(id_head);
  out.put_u32(id_sector);
  out.put_u32(id_length);
  out.put_u32(sector_length);
  out.put_bool(ddam);
  out.put_u32(rev);
  out.put_bool(head_loaded);
  out.put_bool(read_id);
  out.put_bool(id_mark);
  out.put_u32(data_offset);
  out.put_u32(cycle);
  out.put_bool(del_data);
  out.put_bool(mt);
  out.put_bool(mf);
  out.put_bool(sk);
  out.put_u8(hd);
  out.put_u8(us);
  out.put_u8(current_unit);
  for (unsigned u = 0; u < 4; ++u) {
    out.put_u32(pcn[u]);
    out.put_u32(ncn[u]);
    out.put_u32(rec[u]);
    out.put_u32(seek[u]);
    out.put_u32(seek_age[u]);
  }
  out.put_u32(rlen);
  out.put_u8(scan);
  out.put_u8(command);
  out.put_u8(command_register);
  out.put_bytes(data_register);
  out.put_u8(main_status);
  out.put_bytes(status_register);
  out.put_bytes(sense_int_res);
  out.put_u16(crc);
  events.save(out);
  out.end_block();
}

void Upd765::load_state(sdk::StateReader& in) {
  in.begin_block(block_name, block_version);
  in.read_u32("stp_rate", stp_rate);
  in.read_u32("hut_time", hut_time);
  in.read_u32("hld_time", hld_time);
  in.read_bool("non_dma", non_dma);
  in.read_bool("first_rw", first_rw);
  in.read_u8("intrq", intrq);
  in.read_u8("state", state);
  in.read_u32("id_track", id_track);
  in.read_u32("id_head", id_head);
  in.read_u32("id_sector", id_sector);
  in.read_u32("id_length", id_length);
  in.read_u32("sector_length", sector_length);
  in.read_bool("ddam", ddam);
  in.read_u32("rev", rev);
  in.read_bool("head_loaded", head_loaded);
  in.read_bool("read_id", read_id);
  in.read_bool("id_mark", id_mark);
  in.read_u32("data_offset", data_offset);
  in.read_u32("cycle", cycle);
  in.read_bool("del_data", del_data);
  in.read_bool("mt", mt);
  in.read_bool("mf", mf);
  in.read_bool("sk", sk);
  in.read_u8("hd", hd);
  in.read_u8("us", us);
  in.read_u8("current_unit", current_unit);
  for (unsigned u = 0; u < 4; ++u) {
    in.read_u32("pcn", pcn[u]);
    in.read_u32("ncn", ncn[u]);
    in.read_u32("rec", rec[u]);
    in.read_u32("seek", seek[u]);
    in.read_u32("seek_age", seek_age[u]);
  }
  in.read_u32("rlen", rlen);
  in.read_u8("scan", scan);
  in.read_u8("command", command);
  in.read_u8("command_register", command_register);
  in.read_bytes("data_register", data_register);
  in.read_u8("main_status", main_status);
  in.read_bytes("status_register", status_register);
  in.read_bytes("sense_int_res", sense_int_res);
  in.read_u16("crc", crc);
  events.load(in);
  in.end_block();
}

bool Upd765::loaded_state_valid() const {
  if (command > 16 || state > 2 || intrq > 4 || events.count > FdcEventList::capacity || current_unit > 3 || us > 3 || hd > 1 ||
      scan > 2 || id_length > 8 || static_cast<std::int32_t>(data_offset) < 0) {
    return false;
  }
  // "cycle" indexes the parameters in the command phase and the results in the result phase.
  if (cycle > (state == 2 ? result_count() : state == 0 ? parameter_count() : 8u)) {
    return false;
  }
  if (state == 2 && cycle == 0) {
    return false;
  }
  return std::all_of(events.slots.begin(), events.slots.end(), [](const FdcEventList::Event& e) { return e.kind <= event_seek; });
}

}  // namespace plena::devices

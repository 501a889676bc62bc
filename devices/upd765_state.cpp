/*
 * Saves and loads the controller through one field list, then judges whether a loaded state can be
 * run. The list works on a const controller when saving and a mutable one when loading, so both
 * directions keep the same names and order. Loading does not check ranges: loaded_state_valid has
 * to be called afterwards, and the owner resets the controller when it returns false.
 */
#include <array>
#include <type_traits>

#include "devices/upd765.hpp"
#include "sdk/state_fields.hpp"

namespace plena::devices {

namespace {

constexpr char block_name[] = "upd765";
constexpr std::uint16_t block_version = 1;

constexpr auto fields = [](auto& io, auto& fdc) {
  io.field("stp_rate", fdc.stp_rate);
  io.field("hut_time", fdc.hut_time);
  io.field("hld_time", fdc.hld_time);
  io.field("non_dma", fdc.non_dma);
  io.field("first_rw", fdc.first_rw);
  io.field("intrq", fdc.intrq);
  io.field("state", fdc.state);
  io.field("id_track", fdc.id_track);
  io.field("id_head", fdc.id_head);
  io.field("id_sector", fdc.id_sector);
  io.field("id_length", fdc.id_length);
  io.field("sector_length", fdc.sector_length);
  io.field("ddam", fdc.ddam);
  io.field("rev", fdc.rev);
  io.field("head_loaded", fdc.head_loaded);
  io.field("read_id", fdc.read_id);
  io.field("id_mark", fdc.id_mark);
  io.field("data_offset", fdc.data_offset);
  io.field("cycle", fdc.cycle);
  io.field("del_data", fdc.del_data);
  io.field("mt", fdc.mt);
  io.field("mf", fdc.mf);
  io.field("sk", fdc.sk);
  io.field("hd", fdc.hd);
  io.field("us", fdc.us);
  io.field("current_unit", fdc.current_unit);
  // The names carry no unit number, so only the order of the passes tells the four units apart.
  for (unsigned u = 0; u < 4; ++u) {
    io.field("pcn", fdc.pcn[u]);
    io.field("ncn", fdc.ncn[u]);
    io.field("rec", fdc.rec[u]);
    io.field("seek", fdc.seek[u]);
    io.field("seek_age", fdc.seek_age[u]);
  }
  io.field("rlen", fdc.rlen);
  io.field("scan", fdc.scan);
  io.field("command", fdc.command);
  io.field("command_register", fdc.command_register);
  io.field("data_register", fdc.data_register);
  io.field("main_status", fdc.main_status.bits);
  // ST0 to ST3, one field.
  std::array<std::uint8_t, 4> status{fdc.st0.bits, fdc.st1.bits, fdc.st2.bits, fdc.st3.bits};
  io.field("status_register", status);
  // The array is a copy, so loaded values must be moved back into the registers. When saving, the
  // controller is const and this branch is dropped at compile time.
  if constexpr (std::remove_reference_t<decltype(io)>::loading) {
    fdc.st0.bits = status[0];
    fdc.st1.bits = status[1];
    fdc.st2.bits = status[2];
    fdc.st3.bits = status[3];
  }
  io.field("sense_int_res", fdc.sense_int_res);
  io.field("crc", fdc.crc);
  fdc_event_fields(io, fdc.events);
};

}  // namespace

void Upd765::save_state(sdk::StateWriter& out) const { sdk::save_block(out, block_name, block_version, *this, fields); }

void Upd765::load_state(sdk::StateReader& in) { sdk::load_block(in, block_name, block_version, *this, fields); }

bool Upd765::loaded_state_valid() const {
  // The enums are compared with their last enumerator because a loaded byte can hold any value.
  // The signed cast refuses offsets of 0x80000000 and above.
  if (command > Command::invalid || state > Phase::result || intrq > Interrupt::seek_end ||
      events.count > FdcEventList<Event>::capacity || current_unit > 3 || us > 3 || hd > 1 ||
      scan > ScanCondition::high_or_equal || id_length > 8 || static_cast<std::int32_t>(data_offset) < 0) {
    return false;
  }
  // "cycle" indexes the parameters in the command phase and the results in the result phase.
  if (cycle > (state == Phase::result ? result_count() : state == Phase::command ? parameter_count() : 8u)) {
    return false;
  }
  // With the upper bound above, this leaves 1 to result_count() as the accepted range in the
  // result phase.
  if (state == Phase::result && cycle == 0) {
    return false;
  }
  return events.kinds_up_to(Event::seek);
}

}  // namespace plena::devices

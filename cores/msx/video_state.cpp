#include "cores/msx/msx_state.hpp"

// The video chips' blocks, written straight from the chips' fields. The frame buffers are
// not saved: every frame after a load is drawn again from video memory.
namespace plena::cores::msx {

namespace {

constexpr std::uint16_t tms_version = 1;
constexpr std::uint16_t v9938_version = 1;

void write_tms(sdk::StateWriter& w, const Tms9918& v) {
  w.begin_block("tms9918", tms_version);
  w.put_bytes(v.vram);
  w.put_bytes(v.registers);
  w.put_u8(v.status);
  w.put_u16(v.address);
  w.put_u8(v.latch);
  w.put_bool(v.latch_full);
  w.put_u8(v.data);
  w.put_bool(v.pending);
  w.put_bool(v.pending_read);
  w.put_u8(v.pending_data);
  w.put_u64(v.pending_at);
  w.put_u64(v.frame_start);
  w.put_u64(v.frames);
  w.put_u32(v.next_line);
  w.put_bool(v.frame_flag_done);
  w.end_block();
}

void read_tms(sdk::StateReader& r, Tms9918& v) {
  r.begin_block("tms9918", tms_version);
  r.read_bytes("vram", v.vram);
  r.read_bytes("registers", v.registers);
  r.read_u8("status", v.status);
  r.read_u16("address", v.address);
  r.read_u8("latch", v.latch);
  r.read_bool("latch_full", v.latch_full);
  r.read_u8("data", v.data);
  r.read_bool("pending", v.pending);
  r.read_bool("pending_read", v.pending_read);
  r.read_u8("pending_data", v.pending_data);
  r.read_u64("pending_at", v.pending_at);
  r.read_u64("frame_start", v.frame_start);
  r.read_u64("frames", v.frames);
  r.read_u32("next_line", v.next_line);
  r.read_bool("frame_flag_done", v.frame_flag_done);
  r.end_block();
}

// The command engine's coordinates are signed inside the chip and stored as their bits.
void put_coordinate(sdk::StateWriter& w, std::int32_t value) { w.put_u32(static_cast<std::uint32_t>(value)); }

void read_coordinate(sdk::StateReader& r, std::string_view field, std::int32_t& value) {
  auto bits = static_cast<std::uint32_t>(value);
  r.read_u32(field, bits);
  value = static_cast<std::int32_t>(bits);
}

void write_v9938(sdk::StateWriter& w, const V9938& v) {
  w.begin_block("v9938", v9938_version);
  w.put_bytes(v.vram);
  w.put_bytes(v.registers);
  for (std::uint16_t entry : v.palette) {
    w.put_u16(entry);
  }
  w.put_u8(v.status0);
  w.put_u8(v.status2);
  w.put_u16(v.collision_x);
  w.put_u16(v.collision_y);
  w.put_u16(v.border_x);
  w.put_u8(v.color_out);
  w.put_u16(v.address);
  w.put_u8(v.latch);
  w.put_bool(v.latch_full);
  w.put_u8(v.palette_latch);
  w.put_bool(v.palette_latch_full);
  w.put_u8(v.read_ahead);
  w.put_bool(v.line_irq);
  w.put_bool(v.blink_state != 0);
  w.put_u32(v.blink_count);
  w.put_u64(v.frame_start);
  w.put_u64(v.frames);
  w.put_u32(v.lines);
  w.put_u32(v.display_line);
  w.put_u32(v.next_line);
  w.put_bool(v.frame_flag_done);
  w.put_bool(v.hscan_done);
  w.put_u8(v.cmd_kind);
  w.put_u8(v.cmd_op);
  for (std::int32_t value : {v.cmd_sx, v.cmd_sy, v.cmd_dx, v.cmd_dy, v.cmd_tx, v.cmd_ty, v.cmd_nx, v.cmd_ny, v.cmd_asx,
                             v.cmd_adx, v.cmd_anx, v.cmd_mx}) {
    put_coordinate(w, value);
  }
  w.put_bool(v.cmd_mxs);
  w.put_bool(v.cmd_mxd);
  w.put_u8(v.cmd_cl);
  put_coordinate(w, v.cmd_budget);
  w.end_block();
}

void read_v9938(sdk::StateReader& r, V9938& v) {
  r.begin_block("v9938", v9938_version);
  r.read_bytes("vram", v.vram);
  r.read_bytes("registers", v.registers);
  for (std::uint16_t& entry : v.palette) {
    r.read_u16("palette", entry);
  }
  r.read_u8("status0", v.status0);
  r.read_u8("status2", v.status2);
  r.read_u16("collision_x", v.collision_x);
  r.read_u16("collision_y", v.collision_y);
  r.read_u16("border_x", v.border_x);
  r.read_u8("color_out", v.color_out);
  r.read_u16("address", v.address);
  r.read_u8("latch", v.latch);
  r.read_bool("latch_full", v.latch_full);
  r.read_u8("palette_latch", v.palette_latch);
  r.read_bool("palette_latch_full", v.palette_latch_full);
  r.read_u8("read_ahead", v.read_ahead);
  r.read_bool("line_irq", v.line_irq);
  bool blink = v.blink_state != 0;
  r.read_bool("blink_state", blink);
  v.blink_state = blink ? 1 : 0;
  r.read_u32("blink_count", v.blink_count);
  r.read_u64("frame_start", v.frame_start);
  r.read_u64("frames", v.frames);
  r.read_u32("lines", v.lines);
  r.read_u32("display_line", v.display_line);
  r.read_u32("next_line", v.next_line);
  r.read_bool("frame_flag_done", v.frame_flag_done);
  r.read_bool("hscan_done", v.hscan_done);
  r.read_u8("cmd_kind", v.cmd_kind);
  r.read_u8("cmd_op", v.cmd_op);
  read_coordinate(r, "cmd_sx", v.cmd_sx);
  read_coordinate(r, "cmd_sy", v.cmd_sy);
  read_coordinate(r, "cmd_dx", v.cmd_dx);
  read_coordinate(r, "cmd_dy", v.cmd_dy);
  read_coordinate(r, "cmd_tx", v.cmd_tx);
  read_coordinate(r, "cmd_ty", v.cmd_ty);
  read_coordinate(r, "cmd_nx", v.cmd_nx);
  read_coordinate(r, "cmd_ny", v.cmd_ny);
  read_coordinate(r, "cmd_asx", v.cmd_asx);
  read_coordinate(r, "cmd_adx", v.cmd_adx);
  read_coordinate(r, "cmd_anx", v.cmd_anx);
  read_coordinate(r, "cmd_mx", v.cmd_mx);
  r.read_bool("cmd_mxs", v.cmd_mxs);
  r.read_bool("cmd_mxd", v.cmd_mxd);
  r.read_u8("cmd_cl", v.cmd_cl);
  read_coordinate(r, "cmd_budget", v.cmd_budget);
  r.end_block();
}

}  // namespace

void write_video_state(const VideoChip& vdp, sdk::StateWriter& writer) {
  if (const V9938* v = vdp.v9938()) {
    write_v9938(writer, *v);
  } else {
    write_tms(writer, *vdp.tms());
  }
}

void read_video_state(VideoChip& vdp, sdk::StateReader& reader) {
  if (V9938* v = vdp.v9938()) {
    read_v9938(reader, *v);
  } else {
    read_tms(reader, *vdp.tms());
  }
}

}  // namespace plena::cores::msx

/*
 * Describes each video chip's saved state once, for saving and loading alike. A field list is a
 * generic lambda that walks one chip's fields, and the io object passed in decides which way the
 * values go. video_state() picks the list by the chip that the VideoChip already holds, so a load
 * fills the existing chip and never switches its kind. Loaded values are not checked here;
 * VideoChip::after_load() is the step that sanitises them and bounds the frame start.
 */
#include "cores/msx/msx_state.hpp"

// The video chips' blocks, written straight from the chips' fields. The frame buffers are
// not saved: every frame after a load is drawn again from video memory.
namespace plena::cores::msx {

namespace {

// Each chip has its own version number, so one field list can change without touching the other
// chip's block.
constexpr std::uint16_t tms_version = 1;
constexpr std::uint16_t v9938_version = 1;

constexpr auto tms_fields = [](auto& io, auto& v) {
  io.field("vram", v.vram);
  io.field("registers", v.registers);
  io.field("status", v.status);
  io.field("address", v.address);
  io.field("latch", v.latch);
  io.field("latch_full", v.latch_full);
  io.field("data", v.data);
  io.field("pending", v.pending);
  io.field("pending_read", v.pending_read);
  io.field("pending_data", v.pending_data);
  io.field("pending_at", v.pending_at);
  io.field("frame_start", v.frame_start);
  io.field("frames", v.frames);
  io.field("next_line", v.next_line);
  io.field("frame_flag_done", v.frame_flag_done);
};

// The command engine's coordinates are signed inside the chip and stored as their bits.
constexpr auto v9938_fields = [](auto& io, auto& v) {
  io.field("vram", v.vram);
  io.field("registers", v.registers);
  io.field("palette", v.palette);
  io.field("status0", v.status0);
  io.field("status2", v.status2);
  io.field("collision_x", v.collision_x);
  io.field("collision_y", v.collision_y);
  io.field("border_x", v.border_x);
  io.field("color_out", v.color_out);
  io.field("address", v.address);
  io.field("latch", v.latch);
  io.field("latch_full", v.latch_full);
  io.field("palette_latch", v.palette_latch);
  io.field("palette_latch_full", v.palette_latch_full);
  io.field("read_ahead", v.read_ahead);
  io.field("line_irq", v.line_irq);
  io.flag("blink_state", v.blink_state);
  io.field("blink_count", v.blink_count);
  io.field("frame_start", v.frame_start);
  io.field("frames", v.frames);
  io.field("lines", v.lines);
  io.field("display_line", v.display_line);
  io.field("next_line", v.next_line);
  io.field("frame_flag_done", v.frame_flag_done);
  io.field("hscan_done", v.hscan_done);
  io.field("cmd_kind", v.cmd_kind);
  io.field("cmd_op", v.cmd_op);
  io.field("cmd_sx", v.cmd_sx);
  io.field("cmd_sy", v.cmd_sy);
  io.field("cmd_dx", v.cmd_dx);
  io.field("cmd_dy", v.cmd_dy);
  io.field("cmd_tx", v.cmd_tx);
  io.field("cmd_ty", v.cmd_ty);
  io.field("cmd_nx", v.cmd_nx);
  io.field("cmd_ny", v.cmd_ny);
  io.field("cmd_asx", v.cmd_asx);
  io.field("cmd_adx", v.cmd_adx);
  io.field("cmd_anx", v.cmd_anx);
  io.field("cmd_mx", v.cmd_mx);
  io.field("cmd_mxs", v.cmd_mxs);
  io.field("cmd_mxd", v.cmd_mxd);
  io.field("cmd_cl", v.cmd_cl);
  io.field("cmd_budget", v.cmd_budget);
};

}  // namespace

template <class Io>
void video_state(Io& io, VideoChip& vdp) {
  // A null v9938() means the TMS chip exists, because the VideoChip constructor makes one or the
  // other; the dereference in the else branch rests on that.
  if (V9938* v = vdp.v9938()) {
    io.block("v9938", v9938_version, *v, v9938_fields);
  } else {
    io.block("tms9918", tms_version, *vdp.tms(), tms_fields);
  }
}

// The template's body is visible only in this source file, so the two io types are instantiated
// here. Use with another io type from elsewhere would fail to link without a line of its own.
template void video_state(sdk::StateSave& io, VideoChip& vdp);
template void video_state(sdk::StateLoad& io, VideoChip& vdp);

}  // namespace plena::cores::msx

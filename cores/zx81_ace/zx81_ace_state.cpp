#include "cores/zx81_ace/zx81_ace_core_machine.hpp"
#include "sdk/z80_state.hpp"

// The six blocks of a saved session: the machine's own, "z80", "keyboard", "tape",
// "beeper" and "typist". Values read here are bounded by after_load_state before use.
namespace plena::cores::zx81_ace {

namespace {

constexpr std::uint16_t machine_version = 1;
constexpr std::uint16_t keyboard_version = 1;

template <class Io>
void machine_block(Io& io, Zx81Machine& m) {
  io.block("zx81", machine_version, m, [](auto& io, auto& m) {
    io.field("frame", m.frame);
    io.field("frame_start", m.frame_start);
    io.field("nmi_generator", m.nmi_generator);
    io.field("vsync", m.vsync);
    io.field("vsync_start", m.vsync_start);
    io.field("line_counter", m.line_counter);
    io.field("next_hsync", m.next_hsync);
    io.field("int_line", m.int_line);
    io.field("nmi_hsync", m.nmi_hsync);
    io.field("nmi_wait", m.nmi_wait);
    io.field("tv_line", m.tv_line);
    io.field("line_start", m.line_start);
    Zx81Machine::VideoCell older = m.video_cell(0);
    Zx81Machine::VideoCell newer = m.video_cell(1);
    io.field("video0_byte", older.pattern);
    io.field("video0_start", older.start);
    io.field("video1_byte", newer.pattern);
    io.field("video1_start", newer.start);
    if constexpr (Io::loading) {
      m.set_video_cells(older, newer);
    }
    io.field("rows_read", m.rows_read);
    io.field("rows_read_last", m.rows_read_last);
    io.field("key_wait", m.key_wait);
    io.field("key_wait_last", m.key_wait_last);
    io.field("trap_offset", m.trap_offset);
    io.field("ear", m.ear);
    io.field("ram", m.ram);
  });
}

template <class Io>
void machine_block(Io& io, AceMachine& m) {
  io.block("ace", machine_version, m, [](auto& io, auto& m) {
    io.field("frame", m.frame);
    io.field("frame_start", m.frame_start);
    io.field("next_line", m.next_line);
    io.field("speaker", m.speaker);
    io.field("ear", m.ear);
    io.field("key_wait", m.key_wait);
    io.field("key_wait_last", m.key_wait_last);
    io.field("tape_modified", m.tape_modified);
    io.field("video", m.video);
    io.field("charset", m.charset);
    io.field("ram", m.ram);
  });
}

template <class Io, class Machine>
void walk(Io& io, Machine& m, Typist& typist) {
  machine_block(io, m);
  sdk::z80_block(io, m.cpu);
  io.block("keyboard", keyboard_version, m, [](auto& io, auto& m) { io.field("rows", m.rows); });
  io.part(m.tape);
  io.part(m.sound);
  io.part(typist);
}

}  // namespace

template <class Model>
void ModelSession<Model>::save_state(sdk::StateWriter& writer) {
  sdk::StateSave io(writer);
  walk(io, *machine, typist);
}

template <class Model>
void ModelSession<Model>::load_state(sdk::StateReader& reader) {
  sdk::StateLoad io(reader);
  walk(io, *machine, typist);
}

template <class Model>
void ModelSession<Model>::after_load_state() {
  machine->after_load();
  typist.resume_after_load();
  start_up.after_load(typist);
  apply_input();
}

template class ModelSession<Zx81Model>;
template class ModelSession<AceModel>;

}  // namespace plena::cores::zx81_ace

/*
 * Writes a session's changing state as a sequence of named blocks and reads it back in the same
 * sequence. The machine's block goes through an overload chosen by machine type, while the CPU,
 * tape, sound and typist are handed to their own save and load code. Loading takes two steps:
 * load_state fills in the raw values, then after_load_state makes them usable and rebuilds the
 * keyboard. A field added to a write function needs its read at the same place in the matching
 * read function.
 */
#include "cores/zx81_ace/model_session.hpp"
#include "sdk/z80_state.hpp"

// The six blocks of a saved session: the machine's own, "z80", "keyboard", "tape",
// "beeper" and "typist". Values read here are bounded by after_load_state before use.
namespace plena::cores::zx81_ace {

namespace {

// Shared by the "zx81" and "ace" blocks, so raising it for one machine changes the version of the
// other's block too.
constexpr std::uint16_t machine_version = 1;
constexpr std::uint16_t keyboard_version = 1;

// The puts carry no field names, so their order and widths are the format. read_machine has to
// mirror them line by line.
void write_machine(sdk::StateWriter& w, const Zx81Machine& m) {
  w.begin_block("zx81", machine_version);
  w.put_u64(m.frame);
  w.put_u64(m.frame_start);
  w.put_bool(m.nmi_generator);
  w.put_bool(m.vsync);
  w.put_u64(m.vsync_start);
  w.put_u8(m.line_counter);
  w.put_u64(m.next_hsync);
  w.put_bool(m.int_line);
  w.put_u64(m.nmi_hsync);
  w.put_u32(m.nmi_wait);
  w.put_u32(m.tv_line);
  w.put_u64(m.line_start);
  // Cell 0 is the older and cell 1 the newer, and each is stored as pattern, then start. The
  // reader relies on this order.
  for (unsigned which : {0U, 1U}) {
    w.put_u8(m.video_cell(which).pattern);
    w.put_u64(m.video_cell(which).start);
  }
  w.put_u8(m.rows_read);
  w.put_u8(m.rows_read_last);
  w.put_bool(m.key_wait);
  w.put_bool(m.key_wait_last);
  w.put_u64(m.trap_offset);
  w.put_bool(m.ear);
  w.put_bytes(m.ram);
  w.end_block();
}

void read_machine(sdk::StateReader& r, Zx81Machine& m) {
  r.begin_block("zx81", machine_version);
  r.read_u64("frame", m.frame);
  r.read_u64("frame_start", m.frame_start);
  r.read_bool("nmi_generator", m.nmi_generator);
  r.read_bool("vsync", m.vsync);
  r.read_u64("vsync_start", m.vsync_start);
  r.read_u8("line_counter", m.line_counter);
  r.read_u64("next_hsync", m.next_hsync);
  r.read_bool("int_line", m.int_line);
  r.read_u64("nmi_hsync", m.nmi_hsync);
  r.read_u32("nmi_wait", m.nmi_wait);
  r.read_u32("tv_line", m.tv_line);
  r.read_u64("line_start", m.line_start);
  // The cells are read into copies and handed back in one call, older first, once all four values
  // are in.
  Zx81Machine::VideoCell older = m.video_cell(0);
  Zx81Machine::VideoCell newer = m.video_cell(1);
  r.read_u8("video0_byte", older.pattern);
  r.read_u64("video0_start", older.start);
  r.read_u8("video1_byte", newer.pattern);
  r.read_u64("video1_start", newer.start);
  m.set_video_cells(older, newer);
  r.read_u8("rows_read", m.rows_read);
  r.read_u8("rows_read_last", m.rows_read_last);
  r.read_bool("key_wait", m.key_wait);
  r.read_bool("key_wait_last", m.key_wait_last);
  r.read_u64("trap_offset", m.trap_offset);
  r.read_bool("ear", m.ear);
  r.read_bytes("ram", m.ram);
  r.end_block();
}

void write_machine(sdk::StateWriter& w, const AceMachine& m) {
  w.begin_block("ace", machine_version);
  w.put_u64(m.frame);
  w.put_u64(m.frame_start);
  w.put_u32(m.next_line);
  w.put_bool(m.speaker);
  w.put_bool(m.ear);
  w.put_bool(m.key_wait);
  w.put_bool(m.key_wait_last);
  w.put_bool(m.tape_modified);
  w.put_bytes(m.video);
  w.put_bytes(m.charset);
  w.put_bytes(m.ram);
  w.end_block();
}

void read_machine(sdk::StateReader& r, AceMachine& m) {
  r.begin_block("ace", machine_version);
  r.read_u64("frame", m.frame);
  r.read_u64("frame_start", m.frame_start);
  r.read_u32("next_line", m.next_line);
  r.read_bool("speaker", m.speaker);
  r.read_bool("ear", m.ear);
  r.read_bool("key_wait", m.key_wait);
  r.read_bool("key_wait_last", m.key_wait_last);
  r.read_bool("tape_modified", m.tape_modified);
  r.read_bytes("video", m.video);
  r.read_bytes("charset", m.charset);
  r.read_bytes("ram", m.ram);
  r.end_block();
}

}  // namespace

template <class Model>
void ModelSession<Model>::save_state(sdk::StateWriter& writer) {
  // The argument's type picks the overload: a Zx81Machine writes "zx81", an AceMachine writes
  // "ace".
  write_machine(writer, *machine);
  sdk::write_z80_block(writer, machine->cpu);
  writer.begin_block("keyboard", keyboard_version);
  writer.put_bytes(machine->rows);
  writer.end_block();
  machine->tape.save_state(writer);
  machine->sound.save_state(writer);
  typist.save_state(writer);
}

// Takes the blocks in the order save_state wrote them. Moving one here means moving it there as
// well.
template <class Model>
void ModelSession<Model>::load_state(sdk::StateReader& reader) {
  read_machine(reader, *machine);
  sdk::read_z80_block(reader, machine->cpu);
  reader.begin_block("keyboard", keyboard_version);
  reader.read_bytes("rows", machine->rows);
  reader.end_block();
  machine->tape.load_state(reader);
  machine->sound.load_state(reader);
  typist.load_state(reader);
}

// apply_input comes last because it recomputes the rows from the host's keys, the joysticks and
// the typist, which has to be resumed by then. The rows read from the state give way to what is
// held now.
template <class Model>
void ModelSession<Model>::after_load_state() {
  machine->after_load();
  typist.resume_after_load();
  apply_input();
}

template class ModelSession<Zx81Model>;
template class ModelSession<AceModel>;

}  // namespace plena::cores::zx81_ace

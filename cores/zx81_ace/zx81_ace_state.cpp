/*
 * Saves and loads a session through one walk: the same list of fields writes each value or fills
 * it in, depending on the io it is given, which keeps both directions in step. Version 1 of the
 * Ace and keyboard blocks can still be loaded, with the fields they lack cleared. A load has to be
 * followed by after_load_state, which brings the values into range and rebuilds what the state
 * does not hold.
 */
#include "cores/zx81_ace/zx81_ace_core_machine.hpp"
#include "sdk/held_key_field.hpp"
#include "sdk/z80_state.hpp"

// The six blocks of a saved session: the machine's own, "z80", "keyboard", "tape",
// "beeper" and "typist". Values read here are bounded by after_load_state before use.
namespace plena::cores::zx81_ace {

namespace {

constexpr std::uint16_t zx81_version = 1;
// Version 2 of the Ace's block keeps what a program read of the keys over the frame just run.
constexpr std::uint16_t ace_version = 2;
constexpr std::uint16_t ace_version_1 = 1;
// Version 2 keeps the keys the typist held over the frame just run, which it goes on from.
constexpr std::uint16_t keyboard_version = 2;
constexpr std::uint16_t keyboard_version_1 = 1;

template <class Io>
void machine_block(Io& io, Zx81Machine& m) {
  io.block("zx81", zx81_version, m, [](auto& io, auto& m) {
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
    // The cells sit in a private ring, so the fields work on copies of the two newest.
    Zx81Machine::VideoCell older = m.video_cell(0);
    Zx81Machine::VideoCell newer = m.video_cell(1);
    io.field("video0_byte", older.pattern);
    io.field("video0_start", older.start);
    io.field("video1_byte", newer.pattern);
    io.field("video1_start", newer.start);
    // Only a load puts the copies back. Doing so on a save would make these two the only cells
    // known and lose older ones not yet drawn.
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

// The whole of version 1 and the first part of version 2. A field added here would also be
// expected in old version 1 states, so new ones belong in ace_read_fields with a new version.
constexpr auto ace_fields = [](auto& io, auto& m) {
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
};

constexpr auto ace_read_fields = [](auto& io, auto& m) {
  ace_fields(io, m);
  io.field("rows_read", m.rows_read);
  io.field("rows_read_last", m.rows_read_last);
};

template <class Io>
void machine_block(Io& io, AceMachine& m) {
  if (io.older_block_next("ace", ace_version_1)) {
    io.block("ace", ace_version_1, m, ace_fields);
    // Cleared so that reads counted before the load don't pass for those of the loaded frame.
    m.rows_read = 0;
    m.rows_read_last = 0;
  } else {
    io.block("ace", ace_version, m, ace_read_fields);
  }
}

template <class Io, class Session>
void walk(Io& io, Session& session) {
  auto& m = *session.machine;
  machine_block(io, m);
  sdk::z80_block(io, m.cpu);
  if (io.older_block_next("keyboard", keyboard_version_1)) {
    io.block("keyboard", keyboard_version_1, m, [](auto& io, auto& m) { io.field("rows", m.rows); });
    // The old block has no typed keys; without this, keys held before the load would stay pressed.
    session.typing_keys = {};
  } else {
    // Takes the session and not the machine, because the typed keys belong to the session.
    io.block("keyboard", keyboard_version, session, [](auto& io, auto& s) {
      io.field("rows", s.machine->rows);
      sdk::held_key(io, "typed_key1", s.keyboard_layout, s.typing_keys.key1);
      sdk::held_key(io, "typed_key2", s.keyboard_layout, s.typing_keys.key2);
    });
  }
  io.part(m.tape);
  io.part(m.sound);
  io.part(session.typist, session.keyboard_layout);
}

}  // namespace

template <class Model>
void ModelSession<Model>::save_state(sdk::StateWriter& writer) {
  sdk::StateSave io(writer);
  walk(io, *this);
}

template <class Model>
void ModelSession<Model>::load_state(sdk::StateReader& reader) {
  sdk::StateLoad io(reader);
  walk(io, *this);
}

// The order matters. The machine bounds its own values first: on the ZX81 a line_counter of 9
// becomes 1 (9 & 7), and line_pixels, which is not saved, is 200 when the line began 100 T-states
// ago. The typist resumes before start_up is given it, and apply_input comes last because it asks
// start_up whether text is being typed, then replaces the loaded rows.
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

/*
 * Carries the tape operations of the session template for both machines: checking content,
 * inserting, moving, ejecting and writing back. Model::ace picks the path: the Ace hands insert,
 * eject and stop to its machine, while the ZX81 path resets the deck and the machine's tape fields
 * here. tape_file holds the name, extension and bytes that belong to the deck's blocks, so both
 * are replaced together. Blocks are also described as JSON, with each machine's own header
 * recognised.
 */
#include <algorithm>
#include <variant>

#include <fmt/format.h>

#include "cores/zx81_ace/zx81_ace_core_machine.hpp"
#include "cores/zx81_ace/zx81_ace_messages.hpp"
#include "media/family_readers.hpp"
#include "media/media_lookup.hpp"
#include "media/tap_file.hpp"
#include "media/tzx_file.hpp"
#include "media/zx81_tape.hpp"

namespace plena::cores::zx81_ace {

namespace {

constexpr std::string_view spectrum_id = "zx-spectrum-48k";

// A ZX81 program as a .p file stores it: one bit per symbol of a two-symbol alphabet, the
// name ended by the first byte with bit 7 set.
bool zx81_header(const media::TapeBlock& block, nlohmann::json& entry) {
  const auto* general = std::get_if<media::GeneralBlock>(&block);
  // The stream must be whole bytes with no spare bits: 100 bytes need exactly 800 symbols.
  if (general == nullptr || general->data_symbols.size() != 2 || general->bits_per_symbol != 1 ||
      general->symbol_count % 8 != 0 || general->data_stream.empty() ||
      general->symbol_count != 8 * static_cast<std::uint64_t>(general->data_stream.size())) {
    return false;
  }
  const auto& bytes = general->data_stream;
  const auto end = std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return (b & 0x80) != 0; });
  if (end == bytes.end()) {
    return false;
  }
  entry["header_type"] = 0;
  // The span includes the byte that ends the name, hence the + 1. For 0x26 0xA7 the end is at
  // index 1, and two bytes are converted.
  entry["name"] = media::zx81_text_to_ascii(std::span<const std::uint8_t>(bytes.data(), end - bytes.begin() + 1));
  return true;
}

bool ace_header(const media::TapeBlock& block, nlohmann::json& entry) {
  const auto* data = std::get_if<media::DataBlock>(&block);
  // The mask leaves out bit 5, so the second byte may be 0x00 or 0x20 and nothing else. These
  // become header types 0 and 3 below.
  if (data == nullptr || !data->rom_timing || data->data.size() != 27 || data->data[0] != 0 ||
      (data->data[1] & 0xDF) != 0) {
    return false;
  }
  entry["header_type"] = data->data[1] == 0 ? 0 : 3;
  entry["name"] = ace_header_name(data->data);
  return true;
}

}  // namespace

std::string ace_header_name(std::span<const std::uint8_t> bytes) {
  std::string name;
  // The name is in bytes 2 to 11; a shorter span gives a shorter name.
  for (std::size_t i = 2; i < 12 && i < bytes.size(); ++i) {
    name += static_cast<char>(bytes[i]);
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  for (char& c : name) {
    // A byte above 127 is caught whether char is signed (below 32) or unsigned (above 126). Plain
    // ASCII matters because the name goes into JSON, and nlohmann's dump throws by default on
    // invalid UTF-8.
    if (c < 32 || c > 126) c = '?';
  }
  return name;
}

sdk::Result<media::Tape> check_ace_tape(const sdk::HostLink& host, std::string_view extension,
                                        const sdk::ContentView& content) {
  const auto& b = content.bytes;
  // A Spectrum .tap file usually opens with a header block: length 19 stored low byte first (0x13
  // 0x00), flag 0, then a type from 0 to 3. The family reader must agree before the content is
  // reported as another machine's tape.
  if (extension == "tap" && b.size() >= 4 && b[0] == 0x13 && b[1] == 0x00 && b[2] == 0 && b[3] <= 3 &&
      media::family_reads("sinclair-spectrum", extension, b)) {
    return std::unexpected(media::report_wrong_machine(
        host, spectrum_id, fmt::format(msg::tape_of_other_machine, content.name, spectrum_id)));
  }
  return media::find_tape_reader(media::ace_tape_formats, extension, content);
}

template <class Model>
void ModelSession<Model>::insert_tape_blocks(media::Tape blocks, const sdk::ContentView& content,
                                             std::string_view extension) {
  if constexpr (Model::ace) {
    machine->insert_tape(std::move(blocks));
    // The bytes are copied, so tape_file does not depend on how long the content view lives.
    tape_file = media::MediaFile{std::string(content.name), std::string(extension),
                                 std::vector<std::uint8_t>(content.bytes.begin(), content.bytes.end()), 0};
  } else {
    machine->tape.set_blocks(std::move(blocks));
    machine->trap_offset = 0;
    machine->ear = false;
    // write_tape passes these blocks along with tape_file, so blocks left from the previous tape
    // would be written into this one.
    machine->recorded_blocks.clear();
    machine->tape_modified = false;
    tape_file = media::MediaFile{std::string(content.name), std::string(extension),
                                 std::vector<std::uint8_t>(content.bytes.begin(), content.bytes.end()), 0};
  }
}

template <class Model>
typename ModelSession<Model>::MediaTable ModelSession<Model>::media_table() const {
  MediaTable table;
  // The deck and the file go in as addresses of this session's own objects, so the table must not
  // outlive them.
  table.add(
      {.kind = sdk::UnitKind::tape, .deck = &machine->tape, .file = &tape_file, .modified = machine->tape_modified});
  return table;
}

template <class Model>
sdk::Result<media::Tape> ModelSession<Model>::check_tape(std::string_view extension,
                                                         const sdk::ContentView& content) const {
  if constexpr (Model::ace) {
    return check_ace_tape(host, extension, content);
  } else {
    return media::find_tape_reader(Model::tape_formats(), extension, content);
  }
}

template <class Model>
sdk::Result<void> ModelSession<Model>::blank_tape(std::string_view extension) const {
  // A blank tape is one the machine can record on: a format it writes.
  const auto* row = find_media_format(Model::tape_formats(), extension);
  return sdk::check_blank_tape(row, fmt::format(msg::no_blank_tapes, Model::display_name, extension));
}

template <class Model>
void ModelSession<Model>::eject_tape() {
  if constexpr (Model::ace) {
    machine->eject_tape();
  } else {
    machine->tape.eject();
    machine->trap_offset = 0;
    machine->ear = false;
    machine->recorded_blocks.clear();
    machine->tape_modified = false;
  }
  tape_file = media::MediaFile{};
}

template <class Model>
void ModelSession<Model>::play_tape() {
  TapePlayer& tape = machine->tape;
  if (!tape.playing && tape.block < tape.blocks.size()) {
    // The deck counts time in the CPU's T-states, the same count stop_tape syncs with.
    tape.play(machine->cpu.tstates);
  }
}

template <class Model>
void ModelSession<Model>::stop_tape() {
  if constexpr (Model::ace) {
    machine->stop_tape();
  } else {
    // Syncing comes before the flag is cleared, because TapePlayer::catch_up handles no events
    // once playing is false.
    machine->sync_tape(machine->cpu.tstates);
    machine->tape.playing = false;
    // With paused cleared, the next play starts afresh at the current time and does not wait out
    // paused_remaining.
    machine->tape.paused = false;
  }
}

template <class Model>
void ModelSession<Model>::rewind_tape() {
  machine->tape.rewind();
  if constexpr (!Model::ace) {
    machine->trap_offset = 0;
  }
}

template <class Model>
void ModelSession<Model>::seek_tape(std::uint32_t block) {
  machine->tape.seek_block(block);
  // As on insert, eject and rewind, trap_offset goes back to 0 when the position is set.
  if constexpr (!Model::ace) {
    machine->trap_offset = 0;
  }
}

template <class Model>
sdk::Result<std::vector<std::uint8_t>> ModelSession<Model>::write_tape() {
  return sdk::write_tape_file(machine->tape.inserted, find_media_format(Model::tape_formats(), tape_file.extension),
                              tape_file, machine->recorded_blocks);
}

template <class Model>
void ModelSession<Model>::tape_saved() {
  // write_tape leaves this flag as it is, so producing the bytes does not by itself mark the tape
  // as saved.
  machine->tape_modified = false;
}

template <class Model>
nlohmann::json ModelSession<Model>::tape_block_entry(const media::TapeBlock& block) const {
  nlohmann::json entry = sdk::block_entry(describe_tape_block(block));
  // The header test that matches adds the type and name to the entry; one that fails leaves it
  // untouched.
  if (Model::ace ? ace_header(block, entry) : zx81_header(block, entry)) {
    entry["kind"] = "header";
  }
  return entry;
}

// Explicit instantiation covers the members defined by this point, so it stays below them all.
template class ModelSession<Zx81Model>;
template class ModelSession<AceModel>;

}  // namespace plena::cores::zx81_ace

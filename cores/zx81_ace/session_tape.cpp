/*
 * Carries out the tape operations for both machines on their single tape unit, number 0. An
 * inserted file is first read into blocks and only then put into the machine, while tape_file
 * remembers its name, extension and, on the Ace, its bytes. Those bytes and the machine's recorded
 * blocks are what a save is written from; the ZX81 refuses to save. Branches on Model::ace hold
 * the differences between the machines. On the ZX81 each operation that changes the tape or its
 * position also zeroes trap_offset.
 */
#include <algorithm>
#include <variant>

#include <fmt/format.h>

#include "cores/zx81_ace/model_session.hpp"
#include "cores/zx81_ace/zx81_ace_messages.hpp"
#include "media/media_lookup.hpp"
#include "media/tap_file.hpp"
#include "media/tzx_file.hpp"
#include "media/zx81_tape.hpp"
#include "util/file_name.hpp"

namespace plena::cores::zx81_ace {

namespace {

// Used both as the machine reported to the host and as the name in the error text.
constexpr std::string_view spectrum_id = "zx-spectrum-48k";

sdk::CoreError no_unit(std::string_view operation) {
  return {PLENA_STATUS_INVALID_ARGUMENT, fmt::format(msg::no_such_unit, operation)};
}

// A ZX81 program as a .p file stores it: one bit per symbol of a two-symbol alphabet, the
// name ended by the first byte with bit 7 set.
bool zx81_header(const media::TapeBlock& block, nlohmann::json& entry) {
  const auto* general = std::get_if<media::GeneralBlock>(&block);
  // The symbols must fill the bytes exactly: 3 bytes need 24 symbols, and 23 or 25 are turned
  // down. The product is taken in 64 bits so a long stream cannot wrap it.
  if (general == nullptr || general->data_symbols.size() != 2 || general->bits_per_symbol != 1 ||
      general->symbol_count % 8 != 0 || general->data_stream.empty() ||
      general->symbol_count != 8 * static_cast<std::uint64_t>(general->data_stream.size())) {
    return false;
  }
  const auto& bytes = general->data_stream;
  // The marked byte is itself the last character, hence the + 1 below: with bytes 0x26, 0x27, 0xA8
  // the end is at index 2 and the name is 3 bytes long. A stream without a marked byte is no
  // program.
  const auto end = std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return (b & 0x80) != 0; });
  if (end == bytes.end()) {
    return false;
  }
  entry["header_type"] = 0;
  entry["name"] = media::zx81_text_to_ascii(std::span<const std::uint8_t>(bytes.data(), end - bytes.begin() + 1));
  return true;
}

// Fills in the entry only after every test has passed, so a block that is no header leaves it
// untouched. The mask 0xDF ignores bit 5, which lets through just 0x00 and 0x20 as the second
// byte; they become header types 0 and 3.
bool ace_header(const media::TapeBlock& block, nlohmann::json& entry) {
  const auto* data = std::get_if<media::DataBlock>(&block);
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
  // A span shorter than 12 bytes gives a shorter name instead of a read past its end.
  for (std::size_t i = 2; i < 12 && i < bytes.size(); ++i) {
    name += static_cast<char>(bytes[i]);
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // Where char is signed, bytes from 0x80 up are negative and caught by the first test; where it
  // is unsigned, the second catches them.
  for (char& c : name) {
    if (c < 32 || c > 126) c = '?';
  }
  return name;
}

sdk::Result<media::Tape> check_ace_tape(const sdk::HostLink& host, std::string_view extension,
                                        const sdk::ContentView& content) {
  const auto& b = content.bytes;
  // A .tap block starts with its length, low byte first, so 0x13 0x00 means 19 bytes: the size of
  // a Spectrum header with flag byte 0 and a type from 0 to 3. The comparison expects the
  // extension in lower case.
  if (extension == "tap" && b.size() >= 4 && b[0] == 0x13 && b[1] == 0x00 && b[2] == 0 && b[3] <= 3) {
    return std::unexpected(
        media::report_wrong_machine(host, spectrum_id, fmt::format(msg::tape_of_other_machine, content.name, spectrum_id)));
  }
  return media::find_tape_reader(media::ace_tape_formats, extension, content);
}

// tape_file holds its own copies, so nothing in it depends on the content view after the call. The
// Ace keeps the file's bytes because its writer needs them in media_save; the ZX81 leaves them
// empty.
template <class Model>
void ModelSession<Model>::insert_tape_blocks(media::Tape blocks, const sdk::ContentView& content,
                                             std::string_view extension) {
  if constexpr (Model::ace) {
    machine->insert_tape(std::move(blocks));
    tape_file = media::MediaFile{std::string(content.name), std::string(extension),
                                 std::vector<std::uint8_t>(content.bytes.begin(), content.bytes.end()), 0};
  } else {
    machine->tape.set_blocks(std::move(blocks));
    machine->trap_offset = 0;
    machine->ear = false;
    tape_file = media::MediaFile{std::string(content.name), std::string(extension), {}, 0};
  }
}

// The span points at the media_unit member and the name at tape_file's string, so the next call,
// or a change of tape, overtakes both.
template <class Model>
std::span<const plena_media_unit> ModelSession<Model>::media_list() {
  const TapePlayer& tape = machine->tape;
  media_unit = plena_media_unit{};
  media_unit.kind = PLENA_MEDIA_TAPE;
  media_unit.label = msg::tape_label.data();
  // A tape can be loaded and still have no name, as when the host gives none for a tape made by
  // SAVE. The medium is then null while loaded is 1.
  media_unit.medium = tape.inserted && !tape_file.file_name.empty() ? tape_file.file_name.c_str() : nullptr;
  media_unit.loaded = tape.inserted ? 1 : 0;
  if constexpr (Model::ace) {
    media_unit.modified = machine->tape_modified ? 1 : 0;
  }
  return std::span<const plena_media_unit>(&media_unit, 1);
}

template <class Model>
sdk::Result<void> ModelSession<Model>::media_insert(std::uint32_t unit, const sdk::ContentView& content) {
  if (unit != 0) {
    return std::unexpected(no_unit("media_insert"));
  }
  const std::string extension = lowercase_extension(content.name);
  // Empty content asks for a blank tape. Only the Ace grants it, and only for a format that has a
  // writer, since the recording could not be saved otherwise.
  if (content.bytes.empty()) {
    if constexpr (Model::ace) {
      const auto* row = find_media_format(Model::tape_formats(), extension);
      if (row != nullptr && row->writer != nullptr) {
        insert_tape_blocks({}, content, extension);
        return {};
      }
    }
    return std::unexpected(sdk::CoreError{PLENA_STATUS_MEDIA_UNSUPPORTED,
                                          fmt::format(msg::no_blank_tapes, Model::display_name, extension)});
  }
  // The tape is read in full before anything changes, so a refused file leaves the present tape in
  // place.
  sdk::Result<media::Tape> read = [&] {
    if constexpr (Model::ace) {
      return check_ace_tape(host, extension, content);
    } else {
      return media::find_tape_reader(Model::tape_formats(), extension, content);
    }
  }();
  if (!read) {
    return std::unexpected(std::move(read.error()));
  }
  insert_tape_blocks(std::move(*read), content, extension);
  return {};
}

// Clearing tape_file along with the machine's tape keeps the old name and extension from being
// used for a later one.
template <class Model>
sdk::Result<void> ModelSession<Model>::media_eject(std::uint32_t unit) {
  if (unit != 0) {
    return std::unexpected(no_unit("media_eject"));
  }
  if constexpr (Model::ace) {
    machine->eject_tape();
  } else {
    machine->tape.eject();
    machine->trap_offset = 0;
    machine->ear = false;
  }
  tape_file = media::MediaFile{};
  return {};
}

template <class Model>
sdk::Result<void> ModelSession<Model>::media_control(std::uint32_t unit, std::uint32_t order) {
  if (unit != 0) {
    return std::unexpected(no_unit("media_control"));
  }
  TapePlayer& tape = machine->tape;
  switch (order) {
    case PLENA_MEDIA_PLAY:
      // Play does nothing, yet succeeds, when the tape already runs or has passed its last block:
      // with 3 blocks, block 3 is the end.
      if (!tape.playing && tape.block < tape.blocks.size()) {
        tape.play(machine->cpu.tstates);
      }
      return {};
    case PLENA_MEDIA_STOP:
      if constexpr (Model::ace) {
        machine->stop_tape();
      } else {
        // The tape is brought up to the CPU's current time before the flags are cleared, so the
        // sync still sees it in its running state.
        machine->sync_tape(machine->cpu.tstates);
        tape.playing = false;
        tape.paused = false;
      }
      return {};
    case PLENA_MEDIA_REWIND:
      tape.rewind();
      if constexpr (!Model::ace) {
        machine->trap_offset = 0;
      }
      return {};
    case PLENA_MEDIA_TURN_OVER:
      return std::unexpected(sdk::CoreError{PLENA_STATUS_UNSUPPORTED, std::string(msg::tape_not_flipped)});
    case PLENA_MEDIA_PROTECT_ON:
    case PLENA_MEDIA_PROTECT_OFF:
      return std::unexpected(sdk::CoreError{PLENA_STATUS_UNSUPPORTED, std::string(msg::tape_not_protected)});
    // Orders not listed above are accepted and have no effect.
    default: return {};
  }
}

// Leaves tape_modified set, because producing the bytes does not mean the host has stored them.
// media_saved clears it.
template <class Model>
sdk::Result<std::vector<std::uint8_t>> ModelSession<Model>::media_save(std::uint32_t unit) {
  if (unit != 0) {
    return std::unexpected(no_unit("media_save"));
  }
  if constexpr (Model::ace) {
    if (!machine->tape.inserted) {
      return std::unexpected(sdk::CoreError{PLENA_STATUS_UNSUPPORTED, std::string(msg::no_tape_in)});
    }
    const auto* row = find_media_format(Model::tape_formats(), tape_file.extension);
    if (row == nullptr || row->writer == nullptr) {
      return std::unexpected(
          sdk::CoreError{PLENA_STATUS_UNSUPPORTED, fmt::format(msg::tape_format_not_saved, tape_file.file_name)});
    }
    // The bytes are empty for a tape that began blank or was made by SAVE, so the writer then has
    // only the recorded blocks to work from.
    media::TapeWriteResult written = row->writer(tape_file.bytes, machine->recorded_blocks);
    if (!written) {
      return std::unexpected(sdk::CoreError{PLENA_STATUS_MEDIA_UNSUPPORTED,
                                            fmt::format(msg::named_error, tape_file.file_name, written.error().message)});
    }
    return std::move(*written);
  } else {
    return std::unexpected(
        sdk::CoreError{PLENA_STATUS_UNSUPPORTED, fmt::format(msg::does_not_record, Model::display_name)});
  }
}

template <class Model>
void ModelSession<Model>::media_saved(std::uint32_t unit) {
  if constexpr (Model::ace) {
    if (unit == 0) machine->tape_modified = false;
  } else {
    (void)unit;
  }
}

template <class Model>
sdk::Result<std::string> ModelSession<Model>::media_blocks(std::uint32_t unit) const {
  if (unit != 0) {
    return std::unexpected(no_unit("media_blocks"));
  }
  nlohmann::json list = nlohmann::json::array();
  for (const media::TapeBlock& block : machine->tape.blocks) {
    const TapeBlockInfo info = describe_tape_block(block);
    nlohmann::json entry = {{"bytes", info.bytes}, {"kind", info.name}, {"ms", info.ms}};
    // Both header functions take the same arguments, so a plain conditional will do. The one that
    // matches adds header_type and name to the entry.
    const bool header = Model::ace ? ace_header(block, entry) : zx81_header(block, entry);
    if (header) {
      entry["kind"] = "header";
    }
    list.push_back(std::move(entry));
  }
  return list.dump();
}

template <class Model>
sdk::Result<void> ModelSession<Model>::media_seek(std::uint32_t unit, std::uint32_t block) {
  if (unit != 0) {
    return std::unexpected(no_unit("media_seek"));
  }
  TapePlayer& tape = machine->tape;
  // Also refuses every seek when there are no blocks.
  if (block >= tape.blocks.size()) {
    // The message counts blocks from 1, so index 4 is shown as 5. Widening first keeps the largest
    // 32-bit index from wrapping to 0.
    return std::unexpected(sdk::CoreError{PLENA_STATUS_INVALID_ARGUMENT,
                                          fmt::format(msg::no_such_block, std::uint64_t{block} + 1)});
  }
  tape.seek_block(block);
  if constexpr (!Model::ace) {
    machine->trap_offset = 0;
  }
  return {};
}

// Position and length count blocks, not time or bytes.
template <class Model>
sdk::Result<plena_media_position> ModelSession<Model>::media_position(std::uint32_t unit) const {
  if (unit != 0) {
    return std::unexpected(no_unit("media_position"));
  }
  const TapePlayer& tape = machine->tape;
  plena_media_position position{};
  position.position = tape.block;
  position.length = tape.blocks.size();
  position.active = tape.playing ? 1 : 0;
  return position;
}

// The member templates are defined in a source file, so both models have to be instantiated here
// for other sources to link against them.
template class ModelSession<Zx81Model>;
template class ModelSession<AceModel>;

}  // namespace plena::cores::zx81_ace

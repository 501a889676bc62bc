/*
 * Takes the content a session is given, works out from its kind and extension whether it is a tape
 * or an Ace snapshot, and starts the machine with it. Both paths parse the content before
 * resetting the machine, so a file that cannot be read leaves the running machine as it was. A
 * tape is then inserted and its boot keys are handed to the typist, while a snapshot first needs
 * the ROM to run to its prompt.
 */
#include <algorithm>
#include <variant>

#include <fmt/format.h>

#include "cores/zx81_ace/definition_reader.hpp"
#include "cores/zx81_ace/zx81_ace_core_machine.hpp"
#include "cores/zx81_ace/zx81_ace_messages.hpp"
#include "media/ace_snapshot.hpp"
#include "media/media_lookup.hpp"
#include "util/file_name.hpp"

namespace plena::cores::zx81_ace {

namespace {

// Frames the Ace's ROM gets to reach its command line before a snapshot goes in.
constexpr std::uint64_t prompt_frames = 500;

sdk::CoreError not_supported_yet(std::string_view extension, std::string_view machine) {
  return {PLENA_STATUS_MEDIA_UNSUPPORTED, fmt::format(msg::format_not_supported, extension, machine)};
}

// The name in the first dictionary header of an Ace tape (a 27-byte ROM-timed block whose
// first two bytes are 0), when it is a name that can be typed after "load".
std::string dictionary_name(const media::Tape& blocks) {
  // The first matching header decides: if its name cannot be typed the result is empty, and later
  // headers are not tried. The 27 bytes are the block's first byte, 25 of data and the checksum.
  for (const media::TapeBlock& block : blocks) {
    const auto* data = std::get_if<media::DataBlock>(&block);
    if (data == nullptr || !data->rom_timing || data->data.size() != 27 || data->data[0] != 0 || data->data[1] != 0) {
      continue;
    }
    std::string name(data->data.begin() + 2, data->data.begin() + 12);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // A space inside the name (32) fails this test too, as only trailing ones were cut. A name of
    // ten spaces is empty by now and passes, giving the same result as a tape with no header.
    const bool printable = std::all_of(name.begin(), name.end(), [](char c) { return c >= 33 && c <= 126; });
    return printable ? name : std::string();
  }
  return {};
}

}  // namespace

template <class Model>
sdk::Result<void> ModelSession<Model>::load_content(const sdk::ContentView& content) {
  const std::string extension = lowercase_extension(content.name);
  const bool tape_kind = content.kind == PLENA_MEDIA_NONE || content.kind == PLENA_MEDIA_TAPE;
  if (sdk::extension_listed(config.tape_extensions, extension) && tape_kind) {
    return load_tape(content, extension);
  }
  if constexpr (Model::ace) {
    if (sdk::extension_listed(config.ace_extensions, extension) &&
        (content.kind == PLENA_MEDIA_NONE || content.kind == PLENA_MEDIA_SNAPSHOT)) {
      return load_snapshot(content);
    }
  }
  // Reached by a known kind or extension this model cannot take, such as a snapshot given to a
  // model that is not an Ace.
  if (content.kind == PLENA_MEDIA_TAPE || content.kind == PLENA_MEDIA_SNAPSHOT ||
      sdk::extension_listed(config.other_extensions, extension)) {
    return std::unexpected(not_supported_yet(extension, Model::display_name));
  }
  return std::unexpected(sdk::CoreError{PLENA_STATUS_CONTENT_UNRECOGNIZED,
                                        fmt::format(msg::content_unknown, Model::display_name, content.name)});
}

template <class Model>
sdk::Result<void> ModelSession<Model>::load_tape(const sdk::ContentView& content, std::string_view extension) {
  std::vector<KeyPress> keys;
  media::Tape blocks;
  if constexpr (Model::ace) {
    auto read = check_ace_tape(host, extension, content);
    if (!read) {
      return std::unexpected(std::move(read.error()));
    }
    blocks = std::move(*read);
    if (const std::string name = dictionary_name(blocks); !config.boot_tape_text.empty() && !name.empty()) {
      auto parsed = parse_key_names(config.boot_tape_text, name, *keyboard_layout);
      if (parsed) {
        keys = std::move(*parsed);
      } else {
        // A name that cannot be typed does not refuse the tape: it still goes in, with no keys to
        // start it.
        log_warning(host, fmt::format(msg::boot_keys_untypable, content.name, parsed.error()));
      }
    }
  } else {
    auto read = media::find_tape_reader(Model::tape_formats(), extension, content);
    if (!read) {
      return std::unexpected(std::move(read.error()));
    }
    blocks = std::move(*read);
    keys = config.boot_tape_keys;
  }
  machine->reset();
  start_up.restart();
  insert_tape_blocks(std::move(blocks), content, extension);
  start_up.start_boot(typist, std::move(keys), TypistStart::when_ready);
  typing_keys = {};
  apply_input();
  return {};
}

template <class Model>
sdk::Result<void> ModelSession<Model>::load_snapshot(const sdk::ContentView& content) {
  // The instantiations below compile this body for both models, so the Ace-only calls must stay
  // inside this branch.
  if constexpr (Model::ace) {
    auto snapshot = media::read_ace_snapshot(content.bytes);
    if (!snapshot) {
      return std::unexpected(sdk::CoreError{PLENA_STATUS_CONTENT_UNRECOGNIZED,
                                            fmt::format(msg::named_error, content.name, snapshot.error())});
    }
    // A snapshot this machine's RAM cannot hold is refused before the machine is touched.
    if (auto pack = AceMachine::check_snapshot_pack(*snapshot, machine->ram.size()); !pack) {
      return std::unexpected(
          sdk::CoreError{PLENA_STATUS_MEDIA_UNSUPPORTED, fmt::format(msg::named_error, content.name, pack.error())});
    }
    machine->reset();
    // 500 frames of 64,896 T-states at 3.25 MHz are about 10 seconds of machine time. From here on
    // a failure leaves the machine reset, not as it was before.
    if (!machine->run_until_prompt(prompt_frames)) {
      return std::unexpected(sdk::CoreError{PLENA_STATUS_INTERNAL, fmt::format(msg::prompt_not_reached, content.name)});
    }
    if (auto applied = machine->check_snapshot_ram(*snapshot); !applied) {
      return std::unexpected(
          sdk::CoreError{PLENA_STATUS_MEDIA_UNSUPPORTED, fmt::format(msg::named_error, content.name, applied.error())});
    }
    start_up.starting = false;
    idle_typist();
    // Keys are typed only if the restored machine waits at its prompt with text already on the
    // input line; a snapshot taken inside a running program gets none.
    if (!config.boot_snapshot_keys.empty() && machine->at_prompt() && machine->input_line_has_text()) {
      start_up.start_boot(typist, config.boot_snapshot_keys, TypistStart::now);
    }
    apply_input();
    return {};
  } else {
    (void)content;
    return {};
  }
}

// The member templates are defined in this source file, so a further model needs its own line here
// to link.
template class ModelSession<Zx81Model>;
template class ModelSession<AceModel>;

}  // namespace plena::cores::zx81_ace

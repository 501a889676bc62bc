#include <algorithm>

#include <fmt/format.h>

#include "cores/spectrum/spectrum_core_machine.hpp"
#include "cores/spectrum/spectrum_messages.hpp"
#include "media/family_readers.hpp"
#include "media/interface2_cartridge.hpp"
#include "media/media_lookup.hpp"
#include "media/tape_formats.hpp"
#include "util/file_name.hpp"

// The steps that put a medium into the machine or take it out: the machine's half (deck,
// drive, cartridge page) and the record of the medium as the host gave it.

namespace plena::cores::spectrum {

void SpectrumCoreMachine::typing_reset() { release_keys(); }

void SpectrumCoreMachine::start_typing(const std::vector<KeyPress>& keys, bool from_disk) {
  // Boot keys go as a typed text's do, each once the ROM asks for it: its start takes as
  // long as it takes (the +3 finding its drives), and a count of frames would guess it.
  std::vector<TextKey> text;
  text.reserve(keys.size());
  for (const KeyPress& key : keys) text.push_back(TextKey{key.keys, false});
  start_up.start_boot(typist, text_typer.start(std::move(text)), TypistStart::when_ready);
  boot_from_disk = from_disk;
}

sdk::Result<void> SpectrumCoreMachine::insert_cartridge(const sdk::ContentView& content) {
  if (auto checked = media::check_interface2_cartridge(content.bytes); !checked) {
    return std::unexpected(sdk::CoreError{PLENA_STATUS_CONTENT_UNRECOGNIZED, std::move(checked.error())});
  }
  const std::span<std::uint8_t> page = machine.cartridge_page();
  std::fill(page.begin(), page.end(), 0xFF);
  std::copy(content.bytes.begin(), content.bytes.end(), page.begin());
  machine.cartridge = true;
  switch_on();
  cartridge_name = std::string(content.name);
  typing_reset();
  return {};
}

void SpectrumCoreMachine::eject_cartridge() {
  if (!machine.cartridge) {
    return;
  }
  machine.cartridge = false;
  switch_on();
  cartridge_name.clear();
  typing_reset();
}

sdk::Result<media::Tape> SpectrumCoreMachine::check_tape(std::string_view extension,
                                                         const sdk::ContentView& content) const {
  const std::span<const std::uint8_t> bytes = content.bytes;
  // A Jupiter Ace .tap starts with its 26-byte header block of a dictionary or bytes file.
  if (extension == "tap" && bytes.size() >= 3 && bytes[0] == 26 && bytes[1] == 0 &&
      (bytes[2] == 0x00 || bytes[2] == 0x20) && media::family_reads("zx81-ace", extension, bytes)) {
    return std::unexpected(
        media::report_wrong_machine(host, "jupiter-ace", fmt::format(msg::ace_tape, content.name, "jupiter-ace")));
  }
  return media::find_tape_reader(media::sinclair_tape_formats, extension, content);
}

void SpectrumCoreMachine::insert_tape(media::Tape blocks, const sdk::ContentView& content, std::string_view extension) {
  machine.load_tape_blocks(std::move(blocks));
  tape_file = media::MediaFile{std::string(content.name), std::string(extension),
                               std::vector<std::uint8_t>(content.bytes.begin(), content.bytes.end()), 0};
}

void SpectrumCoreMachine::insert_disk(unsigned drive, media::DiskImage image, const sdk::ContentView& content,
                                      bool modified) {
  if (!machine.insert_drive_disk(drive, std::move(image))) {
    return;
  }
  disk_file(drive) = media::MediaFile{std::string(content.name), lowercase_extension(content.name),
                                      std::vector<std::uint8_t>(content.bytes.begin(), content.bytes.end()),
                                      modified ? medium_modified : 0};
}

void SpectrumCoreMachine::eject_disk(unsigned drive) {
  machine.eject_drive_disk(drive);
  if (drive < 2) {
    disk_file(drive) = media::MediaFile{};
  }
}

std::optional<SpectrumCoreMachine::LinkedFile> SpectrumCoreMachine::request_linked_file(const std::string& name) const {
  plena_linked_file_request request{name.c_str(), nullptr, 0, nullptr};
  if (!host.send(PLENA_HOST_LINKED_FILE, &request) || (request.data == nullptr && request.size != 0)) {
    return std::nullopt;
  }
  LinkedFile file{request.path != nullptr ? std::string(request.path) : name, {}};
  if (request.size != 0) {
    file.bytes.assign(request.data, request.data + request.size);
  }
  return file;
}

void SpectrumCoreMachine::log_warning(std::string_view text) const {
  plena_log_request request{PLENA_LOG_WARN, text.data(), text.size()};
  host.send(PLENA_HOST_LOG, &request);
}

}  // namespace plena::cores::spectrum

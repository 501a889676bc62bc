/*
 * Changes what the machine runs: resets, cartridges, tapes, disks and the keys typed to start
 * them. Content is checked before the machine is touched, and a refusal goes back as a CoreError
 * with its message. A restart follows one order: the machine first, then start_up, then
 * drop_typing(), and apply_input() last, because the key matrix must be rebuilt from what is held
 * after the others have changed.
 */
#include "cores/cpc/cpc_core_machine.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "cores/cpc/cpc_messages.hpp"
#include "media/cpc_snapshot.hpp"
#include "media/cpr_file.hpp"
#include "util/file_name.hpp"

namespace plena::cores::cpc {

namespace {

constexpr std::uint64_t cartridge_space = 0x80000;
constexpr std::uint64_t cartridge_bank = 0x4000;

sdk::CoreError error(plena_status status, std::string text) { return sdk::CoreError{status, std::move(text)}; }

}  // namespace

// Members are built in the order the class declares them. The definition is moved into config
// first, and machine, port_buttons and the rest read it from there, so config must stay declared
// ahead of them.
CpcCoreMachine::CpcCoreMachine(CpcConfig definition, sdk::HostLink link)
    : host(link),
      config(std::move(definition)),
      machine(std::make_unique<CpcMachine>(config)),
      port_buttons(config.input_map.joysticks.size(), 0),
      keyboard_layout(config.keyboard_layout),
      disk_fast_load(config.disk_fast_load),
      tape_fast_load(config.tape_fast_load) {
  // The firmware sets the picture to the rate the link on the board tells it.
  typist.set_frames_per_second(config.refresh_50hz ? 50 : 60);
}

// Empties the held combination but leaves the key matrix as it was. The keys come up in the
// machine only at the next apply_input(), which the callers here run afterwards.
void CpcCoreMachine::drop_typing() {
  typist.stop();
  answer_tape_prompt = false;
  tape_prompt_frames = 0;
  typing_keys = {};
}

void CpcCoreMachine::reset(std::uint32_t kind) {
  if (kind == PLENA_RESET_POWER_CYCLE) {
    machine->power_on();
  } else {
    machine->reset();
    // The rows read before the reset say nothing of the restarted firmware.
    machine->rows_scanned = machine->rows_scanned_last_frame = 0;
  }
  start_up.restart();
  drop_typing();
  // A power cycle has cleared the key matrix, so the keys and buttons the host still holds must be
  // put in again.
  apply_input();
}

void CpcCoreMachine::log_warning(std::string_view text) const {
  plena_log_request request{PLENA_LOG_WARN, text.data(), text.size()};
  host.send(PLENA_HOST_LOG, &request);
}

sdk::Result<void> CpcCoreMachine::insert_cartridge(const sdk::ContentView& content) {
  auto image = media::read_cpr(content.bytes);
  if (!image) {
    return std::unexpected(
        error(PLENA_STATUS_CONTENT_UNRECOGNIZED, fmt::format(msg::content_error, content.name, image.error())));
  }
  // Only a machine with the ASIC takes a cartridge, in whole 16 KiB banks up to 512 KiB: 0x8000
  // bytes are two banks and fit, 0x6000 are one and a half and do not.
  if (!machine->has_asic || image->size() > cartridge_space || image->size() % cartridge_bank != 0) {
    return std::unexpected(
        error(PLENA_STATUS_MEDIA_UNSUPPORTED, fmt::format(msg::cartridge_does_not_fit, content.name)));
  }
  machine->load_rom(*image);
  // A name here marks a cartridge loaded as content; check_system_cartridge() uses it to tell
  // whether the system one must be put back.
  cartridge_name = std::string(content.name);
  machine->power_on();
  start_up.restart();
  drop_typing();
  apply_input();
  return {};
}

// Makes sure a Plus has its own firmware in before other content is used. Machines without the
// ASIC pass at once. This changes the ROM only and restarts nothing.
sdk::Result<void> CpcCoreMachine::check_system_cartridge(const sdk::ContentView& content) {
  if (!machine->has_asic) {
    return {};
  }
  if (system_cartridge.empty()) {
    return std::unexpected(error(PLENA_STATUS_BIOS_MISSING,
                                 fmt::format(msg::system_cartridge_missing, content.name, system_cartridge_name)));
  }
  if (!cartridge_name.empty()) {
    if (system_cartridge.size() <= cartridge_space && system_cartridge.size() % cartridge_bank == 0) {
      machine->load_rom(system_cartridge);
    }
    cartridge_name.clear();
  }
  return {};
}

// Each path returns an error, so this is for a snapshot already refused. The host gets a machine
// hint only when the snapshot names another model that could take it.
sdk::CoreError CpcCoreMachine::check_snapshot_model(const sdk::ContentView& content) const {
  const auto snapshot = media::read_cpc_sna(content.bytes);
  if (!snapshot) {
    return error(PLENA_STATUS_CONTENT_UNRECOGNIZED, fmt::format(msg::content_error, content.name, snapshot.error()));
  }
  // A suggestion that names a machine which would refuse the snapshot again would send
  // the host round in a loop: those end here instead.
  const std::string_view model = media::cpc_snapshot_machine(*snapshot);
  if (model == "gx4000") {
    return error(PLENA_STATUS_MEDIA_UNSUPPORTED, fmt::format(msg::snapshot_gx4000, content.name));
  }
  if (model.empty() || model == machine_id) {
    return error(PLENA_STATUS_MEDIA_UNSUPPORTED, fmt::format(msg::snapshot_more_ram, content.name));
  }
  plena_machine_hint hint{model.data(), model.size()};
  host.send(PLENA_HOST_OTHER_MACHINE, &hint);
  return error(PLENA_STATUS_WRONG_MACHINE, fmt::format(msg::snapshot_other_model, content.name, model));
}

void CpcCoreMachine::insert_tape(media::Tape blocks, const sdk::ContentView& content, std::string_view extension) {
  machine->set_tape(std::move(blocks));
  tape_file = media::MediaFile{std::string(content.name), std::string(extension),
                               std::vector<std::uint8_t>(content.bytes.begin(), content.bytes.end()), 0};
}

void CpcCoreMachine::insert_disk(unsigned drive, media::DiskImage image, const sdk::ContentView& content,
                                 bool modified) {
  // The drive number is tested first, since disk_files has two entries. When the machine refuses
  // the image, the record of the earlier disk stays.
  if (drive > 1 || !machine->insert_disk(drive, std::move(image))) {
    return;
  }
  disk_files[drive] =
      media::MediaFile{std::string(content.name), lowercase_extension(content.name),
                       std::vector<std::uint8_t>(content.bytes.begin(), content.bytes.end()), modified ? 1u : 0u};
}

// Works on its own copy of the steps. With no steps there is no first wait to lengthen, so they
// come back without the menu keys. Example: a first wait of 10 and menu_boot_frames of 150 give
// 160 after the menu's keys.
std::vector<KeyPress> CpcCoreMachine::with_menu_keys(std::vector<KeyPress> steps) {
  if (config.menu_boot_keys.empty() || steps.empty()) {
    return steps;
  }
  std::vector<KeyPress> joined = config.menu_boot_keys;
  // The menu asks the firmware for its key as BASIC does; the content's keys keep the
  // least pause the definition gives the menu to start BASIC.
  steps.front().wait += config.menu_boot_frames;
  joined.insert(joined.end(), steps.begin(), steps.end());
  return joined;
}

// Older typing is stopped before the typist gets the new steps, so the two never mix. The final
// apply_input() releases whatever combination was held.
void CpcCoreMachine::type_boot_keys(std::vector<KeyPress> steps) {
  drop_typing();
  start_up.start_boot(typist, std::move(steps), TypistStart::when_ready);
  typing_keys = {};
  apply_input();
}

}  // namespace plena::cores::cpc

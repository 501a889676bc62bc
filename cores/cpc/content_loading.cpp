/*
 * Sorts a file by extension and kind into cartridge, snapshot, tape or disk, and starts the
 * machine with it. The snapshot, tape and disk loaders keep one order: parse the file, check the
 * system cartridge, then power on, so a failure up to that point returns before the reset. A tape
 * or disk is then inserted and its boot keys are typed, while a snapshot restores a running state
 * and needs no keys. What the machine's lists do not take goes to refuse_content, which chooses
 * the error and may name another model.
 */
#include <algorithm>

#include <fmt/format.h>

#include "cores/cpc/cpc_core_machine.hpp"
#include "cores/cpc/cpc_messages.hpp"
#include "cores/cpc/definition_reader.hpp"
#include "media/cpc_boot_program.hpp"
#include "media/cpc_snapshot.hpp"
#include "media/disk_formats.hpp"
#include "media/dsk_kind.hpp"
#include "media/family_readers.hpp"
#include "media/media_lookup.hpp"
#include "media/tape_formats.hpp"
#include "util/file_name.hpp"

// load_content: a file starts the machine it suits, with the keys that run its program.
namespace plena::cores::cpc {

namespace {

constexpr std::string_view core_id = "amstrad-cpc";

sdk::CoreError error(plena_status status, std::string text) { return sdk::CoreError{status, std::move(text)}; }

// The model a snapshot's code names, when it names one.
std::string_view named_model(std::uint8_t code) {
  switch (code) {
    case 1: return "cpc-464";
    case 2:
    case 3: return "cpc-6128";
    case 4: return "cpc-6128-plus";
    case 5: return "cpc-464-plus";
    case 6: return "gx4000";
    // With no model named, load_snapshot judges by the ASIC and the RAM size alone.
    default: return {};
  }
}

}  // namespace

sdk::Result<void> CpcCoreMachine::load_content(const sdk::ContentView& content) {
  const std::string extension = lowercase_extension(content.name);
  // Both the configured extension list and the content's declared kind must agree. The tests below
  // run in a fixed order, so an extension found in two lists goes to the first one whose kind also
  // fits.
  const auto takes = [&](const std::vector<std::string>& list, plena_media_kind kind) {
    return sdk::extension_listed(list, extension) && sdk::kind_fits(content, kind);
  };
  if (takes(config.cartridge_extensions, PLENA_MEDIA_CARTRIDGE)) {
    return insert_cartridge(content);
  }
  if (takes(config.snapshot_extensions, PLENA_MEDIA_SNAPSHOT)) {
    return load_snapshot(content);
  }
  if (takes(config.tape_extensions, PLENA_MEDIA_TAPE)) {
    return load_tape(content, extension);
  }
  if (takes(config.disk_extensions, PLENA_MEDIA_DISK)) {
    return load_disk(content, extension);
  }
  return refuse_content(content, extension);
}

sdk::Result<void> CpcCoreMachine::load_snapshot(const sdk::ContentView& content) {
  auto snapshot = media::read_cpc_sna(content.bytes);
  if (!snapshot) {
    return std::unexpected(
        error(PLENA_STATUS_CONTENT_UNRECOGNIZED, fmt::format(msg::content_error, content.name, snapshot.error())));
  }
  // ASIC state makes a snapshot a Plus one whatever its model code says: code 2 with that state is
  // turned down by a machine without an ASIC.
  const bool plus = snapshot->model >= 4 || snapshot->asic_state.has_value();
  const std::string_view model = named_model(snapshot->model);
  // A model with more RAM than it came with is the larger model it then matches.
  const bool own_model = model.empty() || model == machine_id || media::cpc_snapshot_machine(*snapshot) == machine_id;
  // The RAM may be smaller than the machine's, never larger, and the presence of an ASIC must
  // match exactly.
  const bool suits = plus == machine->has_asic && own_model && snapshot->ram.size() <= machine->ram_size();
  if (!suits) {
    return std::unexpected(check_snapshot_model(content));
  }
  if (auto system = check_system_cartridge(content); !system) {
    return system;
  }
  // Reset first, so that the snapshot is applied over a power-on state and not over the previous
  // program's. From here the former session is gone, even when applying fails.
  machine->power_on();
  if (auto applied = machine->apply_snapshot(*snapshot); !applied) {
    return std::unexpected(
        error(PLENA_STATUS_MEDIA_UNSUPPORTED, fmt::format(msg::content_error, content.name, applied.error())));
  }
  // A snapshot is a machine already running its program.
  start_up.starting = false;
  // Keys still waiting from an earlier start would otherwise reach the restored program.
  drop_typing();
  apply_input();
  return {};
}

sdk::Result<void> CpcCoreMachine::load_tape(const sdk::ContentView& content, std::string_view extension) {
  auto blocks = media::find_tape_reader(media::cpc_tape_formats, extension, content);
  if (!blocks) {
    return std::unexpected(std::move(blocks.error()));
  }
  if (auto system = check_system_cartridge(content); !system) {
    return system;
  }
  machine->power_on();
  start_up.restart();
  insert_tape(std::move(*blocks), content, extension);
  type_boot_keys(with_menu_keys(config.tape_boot_keys));
  // Assigned on each tape load, so the choice made for an earlier tape does not linger. It takes
  // both automatic play and boot keys to be set.
  answer_tape_prompt = machine->tape_auto_play && !config.tape_boot_keys.empty();
  return {};
}

sdk::Result<void> CpcCoreMachine::load_disk(const sdk::ContentView& content, std::string_view extension) {
  auto image = media::find_disk_reader(media::disk_formats, extension, content, media::DiskReadOptions{});
  if (!image) {
    return std::unexpected(std::move(image.error()));
  }
  // Searched before the image is moved into the drive below, after which it could no longer be
  // read here.
  const media::CpcBootProgram program = media::find_cpc_boot_program(*image);
  if (auto system = check_system_cartridge(content); !system) {
    return system;
  }
  machine->power_on();
  start_up.restart();
  insert_disk(0, std::move(*image), content, false);
  std::vector<KeyPress> keys;
  // A disk without a program to run gets the CP/M keys; the boot text is used only when one is
  // configured and the keyboard layout is known.
  if (program.no_program) {
    keys = config.cpm_boot_keys;
  } else if (!config.disk_boot_text.empty() && keyboard_layout != nullptr) {
    std::string text = config.disk_boot_text;
    // Only the first "{name}", six characters long, is replaced: with the program DISC, a text of
    // run"{name} becomes run"DISC. A text without it is typed as it stands.
    if (const auto at = text.find("{name}"); at != std::string::npos) {
      text.replace(at, 6, program.name);
    }
    auto parsed = split_boot_keys(text, *keyboard_layout);
    if (parsed) {
      keys = std::move(*parsed);
    } else {
      // Not fatal: the disk stays inserted and no keys are typed.
      log_warning(fmt::format(msg::boot_not_typable, content.name, parsed.error()));
    }
  }
  // The menu keys are added only when there are boot keys to go with them; an empty list is passed
  // on empty.
  type_boot_keys(keys.empty() ? std::move(keys) : with_menu_keys(std::move(keys)));
  return {};
}

// Runs from the particular to the general: first the files another model could take, then known
// formats that are unsupported, and last the unrecognized ones.
sdk::Result<void> CpcCoreMachine::refuse_content(const sdk::ContentView& content, std::string_view extension) {
  const bool has_tape = !config.tape_extensions.empty();
  // Another model is named only for a file the family's reader takes; the rest is refused for
  // what it is.
  const auto other_model = [&](std::string_view model, std::string_view message) -> sdk::CoreError {
    if (!media::family_reads(core_id, extension, content.bytes)) {
      return error(PLENA_STATUS_CONTENT_UNRECOGNIZED, fmt::format(msg::content_unknown, content.name));
    }
    // The message arrives as a parameter, not as a compile-time constant, so the format library
    // needs it wrapped as a runtime format.
    return media::report_wrong_machine(host, model, fmt::format(fmt::runtime(message), content.name, model));
  };
  if (extension == "dsk" && !machine->fdc && sdk::kind_fits(content, PLENA_MEDIA_DISK)) {
    // The machine the launcher names from any other: the 6128 for a CPC disk, the +3 for one
    // whose sectors are numbered as the +3 numbers them.
    return std::unexpected(other_model(media::dsk_has_cpc_sectors(content.bytes) ? "cpc-6128" : "zx-spectrum-plus3",
                                       msg::disk_needs_drive));
  }
  if (!has_tape && sdk::kind_fits(content, PLENA_MEDIA_TAPE) && (extension == "cdt" || extension == "tzx")) {
    return std::unexpected(other_model("cpc-464", msg::tape_needs_recorder));
  }
  if (!machine->has_asic && extension == "cpr" && sdk::kind_fits(content, PLENA_MEDIA_CARTRIDGE)) {
    return std::unexpected(other_model("gx4000", msg::cartridge_needs_plus));
  }
  // A snapshot comes here only when the machine's own list lacks the extension, since the kind was
  // tested the same way in load_content.
  if (extension == "sna" && sdk::kind_fits(content, PLENA_MEDIA_SNAPSHOT)) {
    return std::unexpected(check_snapshot_model(content));
  }
  // A declared kind or a listed extension shows that the format is known, so the answer is
  // unsupported and not unrecognized.
  if (content.kind != PLENA_MEDIA_NONE || sdk::extension_listed(config.other_extensions, extension)) {
    return std::unexpected(error(PLENA_STATUS_MEDIA_UNSUPPORTED, fmt::format(msg::format_not_yet, extension, core_id)));
  }
  return std::unexpected(error(PLENA_STATUS_CONTENT_UNRECOGNIZED, fmt::format(msg::content_unknown, content.name)));
}

}  // namespace plena::cores::cpc

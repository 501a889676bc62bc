/*
 * Connects the format tables to the core's error reporting: finds the reader for an extension,
 * runs it, and turns a failure into a status with a Spanish message. It also answers whether a
 * kind of medium has a reader, and passes on a hint when content needs another machine.
 */
#include "media/media_lookup.hpp"

#include <utility>

#include <fmt/format.h>

#include "media/disk_formats.hpp"
#include "media/media_messages.hpp"
#include "media/tape_formats.hpp"

namespace plena::media {

sdk::CoreError content_error(std::string_view name, FormatError error) {
  const plena_status status =
      error.code == format_unsupported ? PLENA_STATUS_MEDIA_UNSUPPORTED : PLENA_STATUS_CONTENT_UNRECOGNIZED;
  // For example, a truncated block in juego.tap reads "juego.tap: .tap: bloque 2 truncado".
  return {status, fmt::format(msg::content_error, name, error.message)};
}

bool has_format_reader(std::string_view kind, std::string_view extension) {
  if (kind == "tape") {
    for (const auto table : {sinclair_tape_formats, ace_tape_formats, cpc_tape_formats, msx_tape_formats}) {
      if (find_media_format(table, extension) != nullptr) return true;
    }
    return false;
  }
  if (kind == "disk") {
    return find_media_format(disk_formats, extension) != nullptr ||
           find_media_format(msx_disk_formats, extension) != nullptr;
  }
  return true;
}

sdk::Result<Tape> find_tape_reader(std::span<const MediaFormat<TapeReader, TapeWriter>> table,
                                   std::string_view extension, const sdk::ContentView& content) {
  const auto* row = find_media_format(table, extension);
  // A missing row is reported as unsupported media; a reader's own failure goes through
  // content_error, which picks the status from its code.
  if (row == nullptr) {
    return std::unexpected(sdk::CoreError{PLENA_STATUS_MEDIA_UNSUPPORTED, fmt::format(msg::unknown_tape, extension)});
  }
  TapeReadResult read = row->reader(content.bytes, content.name);
  if (!read) {
    return std::unexpected(content_error(content.name, std::move(read.error())));
  }
  return std::move(*read);
}

sdk::CoreError report_wrong_machine(const sdk::HostLink& host, std::string_view machine_id, std::string message) {
  // The hint only points at the caller's characters, with their length, so machine_id must stay
  // valid until send returns.
  plena_machine_hint hint{machine_id.data(), machine_id.size()};
  // The host copies the id if it wants it; its answer changes nothing here.
  host.send(PLENA_HOST_OTHER_MACHINE, &hint);
  return {PLENA_STATUS_WRONG_MACHINE, std::move(message)};
}

}  // namespace plena::media

#pragma once
#include <string>
#include <string_view>

#include "media/format_error.hpp"
#include "media/media_format.hpp"
#include "media/tape_block.hpp"
#include "sdk/adapter_support.hpp"
#include "sdk/host_link.hpp"

namespace plena::media {

// A reader's or writer's failure as the core operation reports it: code 2 (a feature the
// reader lacks) is media_unsupported, anything else content_unrecognized; the message is
// "{name}: {reader's message}".
sdk::CoreError content_error(std::string_view name, FormatError error);

// Runs the tape reader of the extension's row on the content.
sdk::Result<Tape> find_tape_reader(std::span<const MediaFormat<TapeReader, TapeWriter>> table,
                                   std::string_view extension, const sdk::ContentView& content);

// Whether any family's table reads the extension as a medium of that kind: "tape" and
// "disk" are judged by their tables; the other kinds have none and count as read. A
// definition may declare extensions that nothing reads yet, and the listings say so.
bool has_format_reader(std::string_view kind, std::string_view extension);

// Tells the host (request 9) which machine the content needs, when it listens, and gives
// wrong_machine with the message either way.
sdk::CoreError report_wrong_machine(const sdk::HostLink& host, std::string_view machine_id, std::string message);

}  // namespace plena::media

#pragma once
#include <expected>
#include <string_view>

#include <nlohmann/json.hpp>

#include "devices/typing_options.hpp"
#include "session/core_host.hpp"

namespace plena {

// The typing job's progress as the core reports it: the JSON object of its
// typing_status, carried whole to the interface; empty before the first poll.
using TypingProgress = nlohmann::json;

// The options as the JSON object basic_load takes, every member written.
nlohmann::json typing_options_json(const TypingOptions& options);

// basic_load with the program and its options; a program holding a NUL is refused
// before the core sees it.
std::expected<void, SessionError> basic_load(const CoreHost& host, std::string_view program,
                                             const TypingOptions& options);

// typing_status through the text protocol; anything but a JSON object is an internal
// error.
std::expected<TypingProgress, SessionError> typing_status(const CoreHost& host);

}  // namespace plena

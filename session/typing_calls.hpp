#pragma once
#include <expected>
#include <string_view>

#include <nlohmann/json.hpp>

#include "devices/typing_options.hpp"
#include "devices/typing_status.hpp"
#include "session/core_host.hpp"

namespace plena {

// basic_load with the program and its options; a program holding a NUL is refused
// before the core sees it.
std::expected<void, SessionError> basic_load(const CoreHost& host, std::string_view program,
                                             const TypingOptions& options);

// typing_status through the text protocol; a status that does not read is an internal
// error, "typing_status: " and the reader's message.
std::expected<TypingStatus, SessionError> typing_status(const CoreHost& host);

}  // namespace plena

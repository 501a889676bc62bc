#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

namespace plena::sdk {

// Replaces the target with the bytes without ever leaving it half written: the bytes go
// to the target's name with ".tmp" appended, which is then renamed over the target.
// Missing parent folders are created. The error is "no se pudo escribir: " and the path.
std::expected<void, std::string> replace_file(const std::filesystem::path& target,
                                              std::span<const std::uint8_t> bytes);

}  // namespace plena::sdk

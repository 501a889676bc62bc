/*
 * Gives a path as message text in three steps: as UTF-8, else its raw bytes decoded, else a plain
 * "?".
 */
#include "defs/path_message.hpp"

#include <span>
#include <system_error>

#include "util/path_text.hpp"
#include "util/text_decode.hpp"

namespace plena {

std::string path_message_text(const std::filesystem::path& path) {
    try {
        return path_to_utf8(path);
    } catch (const std::system_error&) {
    }
    try {
        const std::u8string bytes = path.u8string();
        return decode_text(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    } catch (const std::exception&) {
        return "?";
    }
}

}  // namespace plena

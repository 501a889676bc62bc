#include <fmt/format.h>

#include "archive/archive.hpp"
#include "util/user_text.hpp"

namespace plena::archive {

// A container's name is its path's bytes, and a member's name may carry stray bytes too:
// both are shown escaped, so the message stays UTF-8.
ArchiveError archive_error(ArchiveErrorKind kind, std::string_view archive_name, std::string_view text) {
  return ArchiveError{kind, fmt::format("{}: {}", valid_utf8_text(archive_name), text)};
}

ArchiveError member_error(ArchiveErrorKind kind, std::string_view archive_name, std::string_view member,
                          std::string_view text) {
  return archive_error(kind, archive_name, fmt::format("{}: {}", valid_utf8_text(member), text));
}

}  // namespace plena::archive

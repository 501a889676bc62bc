#include <fmt/format.h>

#include "archive/archive.hpp"

namespace plena::archive {

ArchiveError archive_error(ArchiveErrorKind kind, std::string_view archive_name, std::string_view text) {
  return ArchiveError{kind, fmt::format("{}: {}", archive_name, text)};
}

ArchiveError member_error(ArchiveErrorKind kind, std::string_view archive_name, std::string_view member,
                          std::string_view text) {
  return archive_error(kind, archive_name, fmt::format("{}: {}", member, text));
}

}  // namespace plena::archive

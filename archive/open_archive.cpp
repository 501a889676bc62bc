/*
 * Turns a path into an open archive in three steps: the extension picks the format, the whole file
 * is read within the size limit, and the matching reader takes over the bytes. The content is not
 * consulted when choosing, so a renamed file fails later, in its reader.
 */
#include <string>

#include "archive/archive.hpp"
#include "archive/messages.hpp"
#include "archive/path_text.hpp"
#include "archive/seven_zip_archive.hpp"
#include "archive/zip_archive.hpp"
#include "util/file_io.hpp"
#include "util/file_name.hpp"

namespace plena::archive {

std::optional<ArchiveKind> archive_kind_of(const std::filesystem::path& path) {
  // The extension is compared in lower case, so SET.ZIP counts as zip.
  const std::string extension = lowercase_extension(utf8_of(path.filename()));
  if (extension == "zip") return ArchiveKind::zip;
  if (extension == "7z") return ArchiveKind::seven_zip;
  return std::nullopt;
}

OpenResult open_archive(const std::filesystem::path& path, ArchiveLimits limits) {
  std::string name = utf8_of(path);
  const auto kind = archive_kind_of(path);
  if (!kind) return std::unexpected(archive_error(ArchiveErrorKind::not_found, name, msg::not_a_container));

  auto bytes = read_file(path, limits.max_archive_bytes);
  if (!bytes) {
    // Any file error other than missing or too large becomes read_failed; the file routine's own
    // message is kept.
    const ArchiveErrorKind mapped = bytes.error().kind == FileErrorKind::missing     ? ArchiveErrorKind::not_found
                                    : bytes.error().kind == FileErrorKind::too_large ? ArchiveErrorKind::too_large
                                                                                     : ArchiveErrorKind::read_failed;
    return std::unexpected(ArchiveError{mapped, std::move(bytes.error().message)});
  }
  if (*kind == ArchiveKind::zip) return detail::ZipArchive::open(std::move(*bytes), std::move(name), limits);
  return detail::SevenZipArchive::open(std::move(*bytes), std::move(name), limits);
}

}  // namespace plena::archive

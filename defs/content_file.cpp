/*
 * Turns a path or a list entry into the bytes a machine is given. A playlist leads to its first
 * entry, a container to one of its members, and other paths are read directly. Containers are
 * reached through the access the caller passes: one is opened, its members are scanned by
 * extension or exact name, and the chosen index is read while it is still open. Failures on the
 * way are folded into the three kinds of ContentError.
 */
#include "defs/content_file.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "util/ascii.hpp"
#include "util/crc32.hpp"
#include "util/file_io.hpp"
#include "util/file_name.hpp"
#include "util/path_text.hpp"
#include "util/text_decode.hpp"

namespace plena {

namespace {

using OpenedContainer = std::unique_ptr<Container>;

constexpr std::string_view content_member_not_utf8 = "{}: el nombre de \"{}\" no es texto UTF-8";

// Kind 0, a missing file, keeps its meaning and the other reader kinds become 1. An exceeded
// limit, kind 2 for the reader, must not pass through, since 2 here means nothing for this
// machine.
std::expected<OpenedContainer, ContentError> open_container(const ContainerAccess& containers,
                                                            const std::filesystem::path& path) {
  auto opened = containers.open(path, content_container_limits);
  if (!opened) {
    return std::unexpected(ContentError{opened.error().kind == 0 ? 0 : 1, opened.error().message});
  }
  // A successful result can still hold a null pointer, which the callers would dereference.
  if (!*opened) return std::unexpected(ContentError{1, path_message_text(path)});
  return std::move(*opened);
}

// `index` must be a valid position in members(); it is not checked. A failed read is kind 1
// whatever the reader reported.
std::expected<Content, ContentError> load_member(Container& container, std::size_t index,
                                                 const std::filesystem::path& path) {
  const std::string& name = container.members()[index].name;
  // A ZIP stores names as bytes; one in another character set cannot name the medium to
  // the machine, its working copy or the logs, which all take UTF-8.
  if (!is_valid_utf8(name)) {
    return std::unexpected(
        ContentError{1, fmt::format(content_member_not_utf8, path_message_text(path), printable_excerpt(name, 64))});
  }
  auto bytes = container.read(index);
  if (!bytes) return std::unexpected(ContentError{1, bytes.error().message});
  return Content{0, name, std::move(*bytes), path};
}

// Gives the extension's position in the list, where smaller is preferred. An unlisted extension
// gives extensions.size(), which the callers take as no match.
std::size_t extension_rank(std::span<const std::string> extensions, std::string_view name) {
  const std::string extension = lowercase_extension(name);
  const auto found = std::find(extensions.begin(), extensions.end(), extension);
  return static_cast<std::size_t>(found - extensions.begin());
}

std::expected<Content, ContentError> load_from_container(const ContainerAccess& containers,
                                                         const std::filesystem::path& path,
                                                         std::span<const std::string> extensions) {
  auto container = open_container(containers, path);
  if (!container) return std::unexpected(container.error());
  const auto members = (*container)->members();

  std::optional<std::size_t> chosen;
  std::size_t chosen_rank = extensions.size();
  std::optional<std::size_t> only_file;
  std::size_t files = 0;
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (members[i].is_directory) continue;
    ++files;
    only_file = i;
    const std::size_t rank = extension_rank(extensions, members[i].name);
    // The strict comparison keeps unlisted files out and lets the first member win a tie. With the
    // list dsk, tap, the member a.tap (1) gives way to b.dsk (0), and a later c.dsk changes
    // nothing.
    if (rank < chosen_rank) {
      chosen = i;
      chosen_rank = rank;
    }
  }
  if (chosen) return load_member(**container, *chosen, path);
  // `only_file` holds the last file seen, so it is the sole file just when the count is 1. Folders
  // were not counted.
  if (files == 1) return load_member(**container, *only_file, path);
  return std::unexpected(nothing_for_machine(path));
}

}  // namespace

ContentError nothing_for_machine(const std::filesystem::path& container) {
  return ContentError{2, fmt::format("{}: ningun archivo de adentro es de esta maquina", path_message_text(container))};
}

std::optional<Playlist> list_archive_members(const ContainerAccess& containers, const std::filesystem::path& path,
                                             std::span<const std::string> extensions) {
  if (!containers.is_container(path)) return std::nullopt;
  auto container = open_container(containers, path);
  if (!container) return std::nullopt;

  Playlist list{path, {}};
  for (const ContainerMember& member : (*container)->members()) {
    if (member.is_directory || extension_rank(extensions, member.name) == extensions.size()) continue;
    // Tested before adding, so 255 matches are accepted and a 256th gives up the whole list
    // instead of cutting it short.
    if (list.entries.size() == max_container_list_entries) return std::nullopt;
    list.entries.push_back({path, member.name});
  }
  if (list.entries.size() < 2) return std::nullopt;
  // The stable sort leaves names that differ only in case in the container's order.
  std::stable_sort(list.entries.begin(), list.entries.end(),
                   [](const auto& a, const auto& b) { return ascii_lower(a.member) < ascii_lower(b.member); });
  return list;
}

std::expected<Content, ContentError> load_content_file(const ContainerAccess& containers,
                                                       const std::filesystem::path& path,
                                                       std::span<const std::string> extensions) {
  if (is_playlist(path)) {
    auto list = read_playlist(path);
    if (!list) return std::unexpected(list.error());
    // The recursion ends after one step because a list may not name another list, but the entry
    // may be a container.
    return load_content_file(containers, list->entries.front().path, extensions);
  }
  if (containers.is_container(path)) return load_from_container(containers, path, extensions);

  auto bytes = read_file(path, max_content_file_bytes);
  if (!bytes) {
    return std::unexpected(
        ContentError{bytes.error().kind == FileErrorKind::missing ? 0 : 1, file_error_text(bytes.error())});
  }
  return Content{0, path_message_text(path.filename()), std::move(*bytes), path};
}

std::expected<Content, ContentError> load_archive_member(const ContainerAccess& containers, const PlaylistEntry& entry,
                                                         std::span<const std::string> extensions) {
  // Without a member name the path goes through the full selection, so it may still be a container
  // or a list.
  if (entry.member.empty()) return load_content_file(containers, entry.path, extensions);
  auto container = open_container(containers, entry.path);
  if (!container) return std::unexpected(container.error());
  const auto members = (*container)->members();
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (!members[i].is_directory && members[i].name == entry.member) {
      return load_member(**container, i, entry.path);
    }
  }
  return std::unexpected(ContentError{2, fmt::format("{}: no tiene {}", path_message_text(entry.path), entry.member)});
}

bool loose_content(const Content& content) {
  // The name is compared through the same conversion load_content_file used to make it; changing
  // only one of them would make loose files look like members.
  return !content.path.empty() && content.name == path_message_text(content.path.filename());
}

std::string content_keep_name(const Content& content) {
  const std::uint32_t crc = crc32_of(content.bytes);
  if (loose_content(content)) return content_keep_name(escaped_file_name(content.path.filename()), crc);
  return content_keep_name(EscapedFileName{last_path_component(content.name), false}, crc);
}

}  // namespace plena

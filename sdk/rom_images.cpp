/*
 * Turns a region's "bios:" source text into lists of file names, gets an image from the host for
 * each list and joins the images into the region's bytes. read_memory_regions locates the region,
 * read_region_sources parses that entry's source into parts, and load_bios_images then calls
 * fetch_rom_image once per part, in order. Failures travel back as CoreError values and the first
 * one ends the work. No state is kept between calls.
 */
#include "sdk/rom_images.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "sdk/messages.hpp"

namespace plena::sdk {

namespace {

using nlohmann::json;

constexpr std::string_view source_prefix = "bios:";

// Gives one piece more than there are separators, so "a,,b" gives "a", "" and "b", and empty text
// gives one empty piece. The pieces are views into the text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  while (true) {
    const std::size_t at = text.find(separator);
    pieces.push_back(text.substr(0, at));
    if (at == std::string_view::npos) {
      return pieces;
    }
    text.remove_prefix(at + 1);
  }
}

}  // namespace

Field<RegionRef> read_memory_regions(const json& document, std::string_view region) {
  const json* memory = find_at(document, "/memory");
  if (memory == nullptr || !memory->is_array()) {
    return std::unexpected(definition_error("/memory", msg::not_list));
  }
  for (std::size_t i = 0; i < memory->size(); ++i) {
    const json& entry = (*memory)[i];
    if (!entry.is_object()) {
      continue;
    }
    const std::string pointer = fmt::format("/memory/{}", i);
    const auto name = read_text(entry, "/region");
    if (!name) {
      // The name was read relative to its entry, so the pointer is put in front here. A bad name
      // ends the search even if a later entry would match.
      return std::unexpected(definition_error(pointer + "/region", msg::not_text));
    }
    if (name->value_or(std::string()) != region) {
      continue;
    }
    const auto start = read_unsigned(document, pointer + "/start");
    if (!start) {
      return std::unexpected(start.error());
    }
    const auto size = read_unsigned(document, pointer + "/size");
    if (!size) {
      return std::unexpected(size.error());
    }
    return RegionRef{pointer, *start, *size};
  }
  return std::unexpected(definition_error("/memory", fmt::format(msg::region_missing, region)));
}

CoreError region_source_error(std::string_view region_pointer, std::uint64_t banks) {
  return definition_error(std::string(region_pointer) + "/source", fmt::format(msg::region_source_invalid, banks));
}

Field<BankSources> read_region_sources(const json& region_entry, std::string_view region_pointer, std::uint64_t banks) {
  const auto source = read_text(region_entry, "/source");
  if (!source) {
    return std::unexpected(region_source_error(region_pointer, banks));
  }
  // A view of the text held by source, which must stay alive while the pieces are parsed. An
  // absent source becomes empty text and fails the prefix test.
  std::string_view rest = source->has_value() ? std::string_view(**source) : std::string_view();
  if (!rest.starts_with(source_prefix)) {
    return std::unexpected(region_source_error(region_pointer, banks));
  }
  rest.remove_prefix(source_prefix.size());
  BankSources parts;
  // A bare "bios:" must leave no parts, so that the count test below refuses it; split would turn
  // it into one nameless part.
  if (!rest.empty()) {
    for (std::string_view piece : split(rest, ',')) {
      std::vector<std::string> variants;
      // An empty piece is a part without names: the host is never asked for it, and the
      // loader reports it missing.
      if (!piece.empty()) {
        for (std::string_view variant : split(piece, '|')) {
          if (variant.empty()) {
            return std::unexpected(region_source_error(region_pointer, banks));
          }
          variants.emplace_back(variant);
        }
      }
      parts.push_back(std::move(variants));
    }
  }
  const std::uint64_t count = parts.size();
  // With 4 banks, 1, 2 or 4 parts pass and 3 leave a remainder. Zero is tested first because it
  // cannot be a divisor, and with 0 banks the remainder is always 0, so count > banks is what
  // refuses.
  if (count == 0 || count > banks || banks % count != 0) {
    return std::unexpected(region_source_error(region_pointer, banks));
  }
  return parts;
}

std::optional<RomImage> fetch_rom_image(const HostLink& host, std::span<const std::string> names) noexcept {
  if (host.callback == nullptr) {
    return std::nullopt;
  }
  for (const std::string& name : names) {
    plena_rom_request request{name.c_str(), nullptr, 0, 0};
    if (!host.send(PLENA_HOST_ROM, &request) || (request.data == nullptr && request.size != 0)) {
      continue;
    }
    // Null data gets this far only with size 0. It becomes an empty image, which still counts as
    // an answer and ends the search.
    const std::span<const std::uint8_t> bytes = request.data != nullptr
                                                    ? std::span<const std::uint8_t>(request.data, request.size)
                                                    : std::span<const std::uint8_t>();
    // The image's name is a view of the caller's string, so the names must outlive the image.
    return RomImage{name, bytes};
  }
  return std::nullopt;
}

CoreError bios_missing_error(std::span<const std::string> names) {
  return CoreError{PLENA_STATUS_BIOS_MISSING, fmt::format(msg::bios_missing, fmt::join(names, " o "))};
}

CoreError rom_size_error(std::string_view name, std::uint64_t size, std::uint64_t expected) {
  return CoreError{PLENA_STATUS_BIOS_MISSING, fmt::format(msg::rom_wrong_size, name, size, expected)};
}

Field<std::vector<std::uint8_t>> load_bios_images(const BankSources& parts, const HostLink& host,
                                                  std::uint64_t total_size) {
  if (parts.empty() || total_size % parts.size() != 0) {
    return std::unexpected(CoreError{PLENA_STATUS_INTERNAL, std::string(msg::rom_not_divisible)});
  }
  const std::uint64_t part_size = total_size / parts.size();
  std::vector<std::uint8_t> bytes;
  for (std::size_t index = 0; index < parts.size(); ++index) {
    const auto image = fetch_rom_image(host, parts[index]);
    if (!image) {
      return std::unexpected(bios_missing_error(parts[index]));
    }
    std::span<const std::uint8_t> slice = image->bytes;
    if (slice.size() != part_size) {
      if (parts.size() == 1 || slice.size() != total_size) {
        return std::unexpected(rom_size_error(image->name, slice.size(), part_size));
      }
      // With a total of 65536 and 4 parts, a part is 16384 bytes; a 65536-byte image answered for
      // index 2 gives its bytes 32768 to 49151.
      slice = slice.subspan(index * part_size, part_size);
    }
    // The total comes from the definition; it is reserved only once a real image has
    // shown that a part of that size exists.
    if (index == 0) {
      bytes.reserve(total_size);
    }
    bytes.insert(bytes.end(), slice.begin(), slice.end());
  }
  return bytes;
}

}  // namespace plena::sdk

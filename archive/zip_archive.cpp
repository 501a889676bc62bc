/*
 * Reads ZIP archives held whole in memory. Opening finds the end record at the back of the file,
 * follows it to the central directory and turns each entry into a public member and a private
 * record at the same index. Reading goes from that record to the local header, which is used just
 * to find where the data starts, then copies or inflates the data and compares its CRC. Sizes,
 * method and CRC come from the central directory, and offsets are checked before the bytes behind
 * them are touched.
 */
#include "archive/zip_archive.hpp"

#include <fmt/format.h>
#include <zlib.h>

#include <algorithm>

#include "archive/messages.hpp"
#include "archive/utf8.hpp"
#include "util/crc32.hpp"
#include "util/text_decode.hpp"

namespace plena::archive::detail {
namespace {

constexpr std::uint32_t end_signature = 0x06054B50;
constexpr std::uint32_t central_signature = 0x02014B50;
constexpr std::uint32_t local_signature = 0x04034B50;
constexpr std::uint64_t end_record_size = 22;
constexpr std::uint64_t max_comment = 0xFFFF;
constexpr std::uint64_t central_fixed_size = 46;
constexpr std::uint64_t local_fixed_size = 30;
constexpr std::uint16_t utf8_name_flag = 1 << 11;

// Callers check that the field lies inside the buffer.
std::uint16_t u16_at(const std::vector<std::uint8_t>& b, std::uint64_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t u32_at(const std::vector<std::uint8_t>& b, std::uint64_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// The end record is searched backwards because a comment of up to 65535 bytes may follow
// it. A comment may itself hold the signature bytes, so a candidate only counts when its
// own comment length reaches exactly the end of the file.
std::optional<std::uint64_t> find_end_record(const std::vector<std::uint8_t>& b) {
  const std::uint64_t n = b.size();
  const std::uint64_t lowest = n > end_record_size + max_comment ? n - end_record_size - max_comment : 0;
  // b must hold at least the 22 bytes of an end record, or n - end_record_size wraps. The
  // decrement in the condition makes n - 22 the first candidate and lowest the last, even when
  // lowest is 0. With n = 100000, lowest is 34443.
  for (std::uint64_t e = n - end_record_size + 1; e-- > lowest;) {
    if (u32_at(b, e) == end_signature && e + end_record_size + u16_at(b, e + 20) == n) return e;
  }
  return std::nullopt;
}

// Without the UTF-8 flag a name is, by the format, in code page 437, as the DOS and Windows
// archivers wrote it. Many archivers write UTF-8 without setting the flag, so a name that
// reads as UTF-8 is taken as it is. A flagged name that is not UTF-8 stays as stored, to be
// refused where a name must be text.
std::string member_name(std::string_view stored, std::uint16_t flags) {
  if ((flags & utf8_name_flag) != 0 || is_valid_utf8(stored)) return std::string(stored);
  return cp437_to_utf8(stored);
}

}  // namespace

OpenResult ZipArchive::open(std::vector<std::uint8_t> bytes, std::string name, ArchiveLimits limits) {
  using K = ArchiveErrorKind;
  std::unique_ptr<ZipArchive> zip(new ZipArchive(std::move(bytes), std::move(name), limits));
  const auto& b = zip->bytes_;
  const auto fail = [&](K kind, std::string_view text) {
    return std::unexpected(archive_error(kind, zip->name_, text));
  };

  if (b.size() < end_record_size) return fail(K::invalid, msg::zip_too_short);
  const auto end = find_end_record(b);
  if (!end) return fail(K::invalid, msg::zip_no_directory);
  const std::uint64_t e = *end;
  const std::uint16_t disk = u16_at(b, e + 4);
  const std::uint16_t directory_disk = u16_at(b, e + 6);
  const std::uint16_t entries_here = u16_at(b, e + 8);
  const std::uint16_t total = u16_at(b, e + 10);
  const std::uint32_t directory_size = u32_at(b, e + 12);
  const std::uint32_t directory_offset = u32_at(b, e + 16);

  // In ZIP64 archives these all-ones values say that the real number is in another record, so they
  // must not be used as counts or offsets.
  if (total == 0xFFFF || directory_size == 0xFFFFFFFF || directory_offset == 0xFFFFFFFF)
    return fail(K::unsupported, msg::zip64);
  if (disk != 0 || directory_disk != 0 || entries_here != total) return fail(K::unsupported, msg::zip_multi_disk);
  if (total > limits.max_members) return fail(K::too_large, msg::too_many_members);
  // Widened to 64 bits because the sum of two 32-bit values can wrap. The directory has to end at
  // or before the end record, which also keeps the reads below inside the buffer.
  if (std::uint64_t{directory_offset} + directory_size > e) return fail(K::invalid, msg::zip_directory_outside);

  zip->members_.reserve(total);
  zip->entries_.reserve(total);
  std::uint64_t pos = directory_offset;
  const std::uint64_t directory_end = std::uint64_t{directory_offset} + directory_size;
  for (std::uint32_t k = 0; k < total; ++k) {
    // pos never passes directory_end, because the three lengths are checked against what is left
    // before pos moves on; the subtraction therefore cannot wrap.
    const std::uint64_t left = directory_end - pos;
    if (left < 4 || u32_at(b, pos) != central_signature) return fail(K::invalid, msg::zip_entry_broken);
    if (left < central_fixed_size) return fail(K::invalid, msg::zip_entry_truncated);
    ZipEntry entry;
    entry.flags = u16_at(b, pos + 8);
    entry.method = u16_at(b, pos + 10);
    entry.crc32 = u32_at(b, pos + 16);
    entry.compressed_size = u32_at(b, pos + 20);
    const std::uint32_t size = u32_at(b, pos + 24);
    const std::uint64_t name_length = u16_at(b, pos + 28);
    const std::uint64_t extra_length = u16_at(b, pos + 30);
    const std::uint64_t comment_length = u16_at(b, pos + 32);
    entry.local_offset = u32_at(b, pos + 42);
    if (name_length + extra_length + comment_length > left - central_fixed_size)
      return fail(K::invalid, msg::zip_entry_truncated);
    if (entry.compressed_size == 0xFFFFFFFF || size == 0xFFFFFFFF || entry.local_offset == 0xFFFFFFFF)
      return fail(K::unsupported, msg::zip64);

    ArchiveMember member;
    const auto* name_start = b.data() + pos + central_fixed_size;
    member.name = member_name({reinterpret_cast<const char*>(name_start), name_length}, entry.flags);
    // Must come before the folder test below, so that a name stored with a backslash at its end
    // gets a slash there and counts as a folder.
    std::ranges::replace(member.name, '\\', '/');
    member.size = size;
    member.crc32 = entry.crc32;
    member.is_directory = !member.name.empty() && member.name.back() == '/';
    zip->members_.push_back(std::move(member));
    zip->entries_.push_back(entry);
    pos += central_fixed_size + name_length + extra_length + comment_length;
  }
  return zip;
}

// The index is the position in members() and serves entries_ too. Checks that need only the
// directory run before the local header is looked at, and the size limit comes before an output
// buffer is allocated.
std::expected<std::vector<std::uint8_t>, ArchiveError> ZipArchive::read(std::uint64_t index) {
  using K = ArchiveErrorKind;
  if (index >= members_.size()) return std::unexpected(archive_error(K::invalid, name_, msg::no_such_member));
  const ArchiveMember& member = members_[index];
  const ZipEntry& entry = entries_[index];
  const auto fail = [&](K kind, std::string_view text) {
    return std::unexpected(member_error(kind, name_, member.name, text));
  };

  if (member.is_directory) return fail(K::invalid, msg::is_folder);
  if (member.size > limits_.max_member_bytes) return fail(K::too_large, msg::member_too_large);
  if (entry.flags & 1) return fail(K::unsupported, msg::zip_encrypted);

  const std::uint64_t n = bytes_.size();
  const std::uint64_t local = entry.local_offset;
  if (local > n || n - local < 4 || u32_at(bytes_, local) != local_signature)
    return fail(K::invalid, msg::zip_local_broken);
  if (n - local < local_fixed_size) return fail(K::invalid, msg::zip_local_truncated);
  // The local header has its own name and extra lengths, which may differ from those in the
  // directory, so the start is worked out from these. A header at 0 with a 5-byte name and no
  // extra field puts the data at 35.
  const std::uint64_t data_start = local + local_fixed_size + u16_at(bytes_, local + 26) + u16_at(bytes_, local + 28);
  if (data_start + entry.compressed_size > n) return fail(K::invalid, msg::data_truncated);
  const std::span<const std::uint8_t> compressed(bytes_.data() + data_start, entry.compressed_size);

  std::vector<std::uint8_t> out;
  if (entry.method == 8) {
    auto inflated = inflate_member(index, compressed, member.size);
    if (!inflated) return std::unexpected(std::move(inflated.error()));
    out = std::move(*inflated);
  } else if (entry.method == 0) {
    // The limit was checked on member.size; equal sizes make it hold for the stored bytes as well.
    if (entry.compressed_size != member.size) return fail(K::invalid, msg::zip_stored_sizes);
    out.assign(compressed.begin(), compressed.end());
  } else {
    return fail(K::unsupported, fmt::format(fmt::runtime(msg::zip_method), entry.method));
  }

  if (crc32_of(out) != entry.crc32) return fail(K::invalid, msg::crc_mismatch);
  return out;
}

// One inflate call into a buffer one byte larger than declared: a stream that produces more
// than the directory says fills the spare byte and is refused.
std::expected<std::vector<std::uint8_t>, ArchiveError> ZipArchive::inflate_member(
    std::uint64_t index, std::span<const std::uint8_t> compressed, std::uint64_t size) const {
  const auto fail = [&](std::string_view text) {
    return std::unexpected(member_error(ArchiveErrorKind::invalid, name_, members_[index].name, text));
  };
  // open refuses a size of 0xFFFFFFFF, so size + 1 still fits a 32-bit avail_out below. The spare
  // byte also gives an empty member a buffer to point at.
  std::vector<std::uint8_t> out(size + 1, 0);
  z_stream stream{};
  // A negative window size selects raw deflate, as ZIP stores it, without zlib's header and
  // checksum; 15 allows the full 32 KiB window.
  if (inflateInit2(&stream, -15) != Z_OK) return fail(msg::zlib_init);
  // zlib's input pointer is not const-qualified; inflate only reads through it.
  stream.next_in = const_cast<Bytef*>(compressed.data());
  stream.avail_in = static_cast<uInt>(compressed.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = inflate(&stream, Z_FINISH);
  // Both tests are needed. If 5 bytes are declared, a stream of 6 ends normally but total_out is
  // 6, one of 7 runs out of room before its end, and one of 4 falls short.
  const bool ok = result == Z_STREAM_END && stream.total_out == size;
  inflateEnd(&stream);
  if (!ok) return fail(msg::deflate_invalid);
  out.resize(size);
  return out;
}

}  // namespace plena::archive::detail

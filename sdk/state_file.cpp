/*
 * Packs a machine state and its header into one checksummed byte sequence, and unpacks it again.
 * Writing checks the sizes, compresses the state, appends the fields in order and ends with the
 * CRC32 of all that precedes it. Reading goes the other way: it verifies magic, CRC32 and version
 * first, then walks the fields with a Cursor and decompresses last. The two functions must agree
 * on field order and widths, so a change to one needs the same change in the other. Errors are
 * returned as message texts.
 */
#include "sdk/state_file.hpp"

#include <fmt/format.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "sdk/bytes.hpp"
#include "sdk/messages.hpp"
#include "util/file_io.hpp"

namespace plena::sdk {

namespace {

constexpr std::uint8_t magic[4] = {'P', 'L', 'S', 'T'};
constexpr std::uint64_t four_gib = std::uint64_t{1} << 32;

// The length is stored in 16 bits, so the caller must have refused texts above 65535 bytes; a
// longer one would get a cut length that no longer matches its bytes.
void append_text(std::vector<std::uint8_t>& out, const std::string& text) {
  append_u16_le(out, static_cast<std::uint16_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

// A cursor over the bytes before the CRC32 that refuses to step past them.
class Cursor {
 public:
  explicit Cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t left() const { return bytes_.size() - position_; }
  const std::uint8_t* take(std::uint64_t count) {
    // Comparing with what is left, instead of adding count to the position, keeps a huge count
    // from wrapping round. A refused take leaves the position where it was.
    if (left() < count) {
      return nullptr;
    }
    const std::uint8_t* p = bytes_.data() + position_;
    position_ += static_cast<std::size_t>(count);
    return p;
  }
  bool text(std::string& out) {
    const std::uint8_t* length = take(2);
    if (length == nullptr) {
      return false;
    }
    // Still readable after this second take, length points into the file's bytes and not into the
    // cursor.
    const std::uint8_t* p = take(load_u16_le(length));
    if (p == nullptr) {
      return false;
    }
    out.assign(reinterpret_cast<const char*>(p), load_u16_le(length));
    return true;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

}  // namespace

std::optional<std::vector<std::uint8_t>> compress_bytes(std::span<const std::uint8_t> input) {
  // zlib's uLong is 32 bits wide on some platforms, where a larger size would be cut by the casts
  // below.
  if (input.size() >= four_gib) {
    return std::nullopt;
  }
  // compressBound gives the worst-case length, so even input that does not shrink fits. produced
  // goes in as the room available and comes back as the length used, to which the buffer is then
  // trimmed.
  std::vector<std::uint8_t> out(compressBound(static_cast<uLong>(input.size())));
  uLongf produced = static_cast<uLongf>(out.size());
  if (compress2(out.data(), &produced, input.data(), static_cast<uLong>(input.size()), 1) != Z_OK) {
    return std::nullopt;
  }
  out.resize(produced);
  return out;
}

bool uncompress_bytes(std::span<const std::uint8_t> compressed, std::span<std::uint8_t> destination) {
  if (compressed.size() >= four_gib || destination.size() >= four_gib) {
    return false;
  }
  uLongf produced = static_cast<uLongf>(destination.size());
  const int result =
      uncompress(destination.data(), &produced, compressed.data(), static_cast<uLong>(compressed.size()));
  // A stream that ends early also gives Z_OK, with a smaller produced, so the length has to be
  // compared as well.
  return result == Z_OK && produced == destination.size();
}

std::expected<std::vector<std::uint8_t>, std::string> write_state_file(const StateFile& header,
                                                                       std::span<const std::uint8_t> state) {
  if (state.size() > max_state_size) {
    return std::unexpected(std::string(msg::state_too_large));
  }
  // Both text lengths and the word count are stored in 16 bits: 65535 fits, while 65536 would be
  // written as 0.
  constexpr std::size_t u16_max = std::numeric_limits<std::uint16_t>::max();
  if (header.machine_id.size() > u16_max || header.core_version.size() > u16_max || header.words.size() > u16_max) {
    return std::unexpected(std::string(msg::header_too_large));
  }
  auto compressed = compress_bytes(state);
  if (!compressed) {
    return std::unexpected(std::string(msg::compress_failed));
  }
  if (compressed->size() >= four_gib) {
    return std::unexpected(std::string(msg::compressed_too_large));
  }
  std::vector<std::uint8_t> out(std::begin(magic), std::end(magic));
  append_u16_le(out, state_file_version);
  append_text(out, header.machine_id);
  append_text(out, header.core_version);
  append_u16_le(out, static_cast<std::uint16_t>(header.words.size()));
  for (std::uint32_t word : header.words) {
    append_u32_le(out, word);
  }
  // These two sizes, 8 and 4 bytes, are the 12 bytes read_state_file takes in one step.
  append_u64_le(out, state.size());
  append_u32_le(out, static_cast<std::uint32_t>(compressed->size()));
  out.insert(out.end(), compressed->begin(), compressed->end());
  // The CRC32 is computed before the append starts, so it covers everything up to here and not
  // itself.
  append_u32_le(out, crc32_of(out));
  return out;
}

std::expected<void, std::string> save_state_file(const std::filesystem::path& target, const StateFile& header,
                                                 std::span<const std::uint8_t> state) {
  // The whole file is built in memory first, so a refused header or state returns before the
  // target is touched.
  auto file = write_state_file(header, state);
  if (!file) {
    return std::unexpected(std::move(file.error()));
  }
  if (auto written = write_file(target, *file); !written) {
    return std::unexpected(std::move(written.error().message));
  }
  return {};
}

std::expected<StateFile, std::string> read_state_file(std::span<const std::uint8_t> file) {
  auto refuse = [](std::string_view text) { return std::unexpected(std::string(text)); };
  // Four bytes of magic and four of CRC32 are the least that the next two checks read.
  if (file.size() < 8) {
    return refuse(msg::file_too_short);
  }
  if (std::memcmp(file.data(), magic, 4) != 0) {
    return refuse(msg::file_bad_magic);
  }
  const auto body = file.first(file.size() - 4);
  if (crc32_of(body) != load_u32_le(file.data() + body.size())) {
    return refuse(msg::file_bad_crc);
  }
  // The version only counts when it lies before the CRC32.
  const std::uint16_t version = body.size() >= 6 ? load_u16_le(file.data() + 4) : 0;
  if (version != state_file_version) {
    return std::unexpected(fmt::format(msg::file_bad_version, version, state_file_version));
  }

  // The version check has refused bodies under 6 bytes, which count as version 0, so this subspan
  // stays in range. The cursor starts just after magic and version.
  Cursor cursor(body.subspan(6));
  StateFile result;
  const std::uint8_t* count = nullptr;
  if (!cursor.text(result.machine_id) || !cursor.text(result.core_version) || (count = cursor.take(2)) == nullptr) {
    return refuse(msg::file_header_truncated);
  }
  const std::uint16_t word_count = load_u16_le(count);
  // Taking all the words at once means one bounds check covers the whole loop below: 3 words need
  // 12 bytes.
  const std::uint8_t* words = cursor.take(std::uint64_t{word_count} * 4);
  if (words == nullptr) {
    return refuse(msg::file_header_truncated);
  }
  result.words.reserve(word_count);
  for (std::size_t i = 0; i < word_count; ++i) {
    result.words.push_back(load_u32_le(words + 4 * i));
  }

  const std::uint8_t* sizes = cursor.take(12);
  if (sizes == nullptr) {
    return refuse(msg::file_content_truncated);
  }
  const std::uint64_t raw_size = load_u64_le(sizes);
  const std::uint32_t compressed_size = load_u32_le(sizes + 8);
  // The compressed state must end exactly where the CRC32 begins.
  if (cursor.left() != compressed_size) {
    return refuse(msg::file_content_truncated);
  }
  // Cannot be null, since the cursor has exactly this many bytes left.
  const std::uint8_t* compressed = cursor.take(compressed_size);
  if (raw_size > max_state_size) {
    return refuse(msg::file_raw_size_invalid);
  }
  // The size must be set before decompressing, because uncompress_bytes fills the destination as
  // given and fails unless the stream fills it completely.
  result.state.resize(static_cast<std::size_t>(raw_size));
  if (!uncompress_bytes({compressed, compressed_size}, result.state)) {
    return refuse(msg::file_content_damaged);
  }
  return result;
}

}  // namespace plena::sdk

/*
 * Pins the format that wraps a saved state for disk: a header with identity and sizes, the state
 * as one zlib stream, and a CRC32 over everything before it. write_state_file builds it and
 * read_state_file takes it apart, and most tests pair the two. The damage table starts from one
 * good file and alters a copy per case. Because the checksum is verified before the header fields,
 * a case that aims at a later check must recompute it with with_crc; otherwise the checksum error
 * hides the one wanted.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sdk/bytes.hpp"
#include "sdk/state_file.hpp"

namespace plena::sdk {
namespace {

TEST(Crc32Of, KnownValues) {
  const std::string check = "123456789";
  // The digits 1 to 9 are the customary check input for CRC-32, so this fixes the polynomial and
  // bit order against the standard and not merely against the library's own output.
  EXPECT_EQ(crc32_of(std::span(reinterpret_cast<const std::uint8_t*>(check.data()), check.size())), 0xCBF43926u);
  EXPECT_EQ(crc32_of({}), 0u);
}

using Bytes = std::vector<std::uint8_t>;

Bytes sample_state() {
  Bytes state;
  for (int i = 0; i < 3000; ++i) {
    // The product is cut to a byte, giving 0, 1, 2, 4, 5, 7 and so on. The sequence repeats every
    // 1280 bytes, since 1280 * 7 / 5 is 7 * 256, so the 3000 bytes hold long repeats to compress.
    state.push_back(static_cast<std::uint8_t>(i * 7 / 5));
  }
  return state;
}

Bytes written(const StateFile& header, const Bytes& state) {
  auto file = write_state_file(header, state);
  // A failure is recorded here and an empty vector returned, so the calling test goes on without
  // touching an absent value.
  EXPECT_TRUE(file.has_value()) << file.error();
  return file.value_or(Bytes{});
}

// Replaces the last four bytes with the CRC32 of everything before them, as a writer that
// made the damaged file on purpose would.
Bytes with_crc(Bytes file) {
  // The input must have at least four bytes; below that the unsigned subtraction would wrap to a
  // huge size.
  file.resize(file.size() - 4);
  const auto crc = static_cast<std::uint32_t>(crc32(0, file.data(), static_cast<uInt>(file.size())));
  append_u32_le(file, crc);
  return file;
}

TEST(StateFile, RoundTripKeepsEveryField) {
  const StateFile header{"zx-spectrum-48k", "0.2.0", {7, 0xFFFFFFFF, 42}, {}};
  const Bytes state = sample_state();
  const auto back = read_state_file(written(header, state));
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(back->machine_id, "zx-spectrum-48k");
  EXPECT_EQ(back->core_version, "0.2.0");
  // The largest 32-bit value sits in the middle to show that a word is neither narrowed nor taken
  // for an end mark.
  EXPECT_EQ(back->words, (std::vector<std::uint32_t>{7, 0xFFFFFFFF, 42}));
  EXPECT_EQ(back->state, state);
}

TEST(StateFile, EmptyStateAndNoWords) {
  const StateFile header{"test-pattern", "0.1.0", {}, {}};
  const Bytes file = written(header, {});
  const auto back = read_state_file(file);
  ASSERT_TRUE(back.has_value()) << back.error();
  // Even an empty state is stored as a zlib stream, so the reader must accept a raw size of 0.
  EXPECT_TRUE(back->state.empty());
  EXPECT_TRUE(back->words.empty());
}

TEST(StateFile, LayoutOfTheHeader) {
  const StateFile header{"ab", "1", {0x01020304}, {}};
  const Bytes state{1, 2, 3};
  const Bytes file = written(header, state);
  // Magic (4 bytes), format version (2), id length (2) and "ab", core version length (2) and "1",
  // word count (2) and one word (4), then the raw size in 8 bytes: 27 in all. The compressed size
  // follows in four more, so the stream starts at offset 31.
  const Bytes head{'P', 'L', 'S', 'T', 1, 0, 2, 0, 'a', 'b', 1, 0, '1', 1, 0, 4, 3, 2, 1, 3, 0, 0, 0, 0, 0, 0, 0};
  // Makes sure that the loads at fixed offsets below stay inside the buffer.
  ASSERT_GT(file.size(), head.size() + 4 + 4);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + head.size()), head);
  const std::uint32_t compressed_size = load_u32_le(file.data() + head.size());
  EXPECT_EQ(file.size(), head.size() + 4 + compressed_size + 4);
  // One zlib stream made at level 1: CMF 0x78, and FLEVEL 0 in the flag byte.
  EXPECT_EQ(file[head.size() + 4], 0x78);
  // The two zlib header bytes, read as 0x7801 = 30721, must be a multiple of 31, and 31 * 991 is.
  // Another compression level would change this byte.
  EXPECT_EQ(file[head.size() + 5], 0x01);
  const Bytes body(file.begin(), file.end() - 4);
  EXPECT_EQ(load_u32_le(file.data() + body.size()),
            static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// The change receives its own copy of the good file, so damage from one case cannot reach the
// next.
struct Damage {
  const char* what;
  std::function<Bytes(Bytes)> change;
  std::string error;
};

TEST(StateFile, EveryCorruptionIsRefusedWithItsOwnText) {
  const StateFile header{"ab", "1", {9}, {}};
  const Bytes good = written(header, sample_state());
  // Offsets in the file written above.
  constexpr std::size_t version_at = 4;
  // These offsets hold for the header built here: a two-letter id, a one-letter version and one
  // word. Changing any of those lengths moves raw_size_at and compressed_at.
  constexpr std::size_t id_length_at = 6;
  constexpr std::size_t raw_size_at = 19;
  constexpr std::size_t compressed_at = 31;

  auto set_raw_size = [](std::uint64_t size) {
    // The size is captured by value because the returned function is called later, when the
    // parameter is gone.
    return [size](Bytes f) {
      Bytes field;
      append_u64_le(field, size);
      std::copy(field.begin(), field.end(), f.begin() + raw_size_at);
      return with_crc(f);
    };
  };
  const std::uint64_t true_size = sample_state().size();

  const Damage cases[] = {
      {"7 bytes", [](Bytes f) { return Bytes(f.begin(), f.begin() + 7); },
       "no es un archivo de estado de Plenumbra (demasiado corto)"},
      {"empty file", [](Bytes) { return Bytes{}; }, "no es un archivo de estado de Plenumbra (demasiado corto)"},
      {"wrong magic",
       [](Bytes f) {
         f[0] = 'X';
         return f;
       },
       "no es un archivo de estado de Plenumbra"},
      {"8 bytes with a wrong magic", [](Bytes) { return Bytes{'P', 'L', 'S', 'X', 0, 0, 0, 0}; },
       "no es un archivo de estado de Plenumbra"},
      {"flipped byte in the header",
       [](Bytes f) {
         // Offset 7 is the high byte of the id length, so the length would become 258. The
         // checksum must be refused before that value is used.
         f[version_at + 3] ^= 0x01;
         return f;
       },
       "archivo de estado danado (CRC32 no coincide)"},
      {"flipped byte in the compressed state",
       [](Bytes f) {
         f[compressed_at + 10] ^= 0x80;
         return f;
       },
       "archivo de estado danado (CRC32 no coincide)"},
      {"flipped byte in the CRC32",
       [](Bytes f) {
         f.back() ^= 0x01;
         return f;
       },
       "archivo de estado danado (CRC32 no coincide)"},
      {"truncated by one byte",
       [](Bytes f) {
         // The last four bytes are now one stream byte and three checksum bytes, so the comparison
         // fails before the sizes are looked at.
         f.pop_back();
         return f;
       },
       "archivo de estado danado (CRC32 no coincide)"},
      {"extra byte after the CRC32",
       [](Bytes f) {
         f.push_back(0);
         return f;
       },
       "archivo de estado danado (CRC32 no coincide)"},
      {"wrong version",
       [](Bytes f) {
         // With the checksum made right again, the version check is the first that can object.
         f[version_at] = 2;
         return with_crc(f);
       },
       "version de archivo de estado 2 no soportada (se espera 1)"},
      {"no room for the version",
       [](Bytes) {
         Bytes f{'P', 'L', 'S', 'T', 0, 0, 0, 0};
         // The four zeros become the checksum, so after the magic nothing is left. The absent
         // version then reads as 0 and gives the version message, not the truncation one.
         return with_crc(f);
       },
       "version de archivo de estado 0 no soportada (se espera 1)"},
      {"machine id longer than the file",
       [](Bytes f) {
         // The id length goes from 2 to 255, which moves the place where the later header fields
         // would be read.
         f[id_length_at] = 0xFF;
         return with_crc(f);
       },
       "cabecera de estado truncada"},
      {"cut inside the header",
       [](Bytes f) {
         // Keeps 17 bytes, which is two of the word's four. The four zeros are room for the
         // checksum that with_crc writes over them.
         f.resize(raw_size_at - 2);
         f.insert(f.end(), 4, 0);
         return with_crc(f);
       },
       "cabecera de estado truncada"},
      {"cut inside the sizes",
       [](Bytes f) {
         // Keeps 25 bytes: the header is whole, but the raw size has six of its eight bytes. From
         // here on the message speaks of the content and not the header.
         f.resize(raw_size_at + 6);
         f.insert(f.end(), 4, 0);
         return with_crc(f);
       },
       "contenido de estado truncado"},
      {"truncated compressed state",
       [](Bytes f) {
         // Removes the last byte of the stream, just before the four checksum bytes, so the stored
         // compressed size promises one byte too many.
         f.erase(f.end() - 5);
         return with_crc(f);
       },
       "contenido de estado truncado"},
      {"extra byte before the CRC32",
       [](Bytes f) {
         // The stream must end exactly where the checksum begins, so a surplus byte is refused as
         // well as a lacking one.
         f.insert(f.end() - 4, 0x00);
         return with_crc(f);
       },
       "contenido de estado truncado"},
      {"raw size above 256 MiB", set_raw_size(268'435'457), "tamano de estado invalido"},
      {"raw size one above the truth", set_raw_size(true_size + 1), "contenido de estado danado (no descomprime)"},
      {"raw size one below the truth", set_raw_size(true_size - 1), "contenido de estado danado (no descomprime)"},
      {"compressed bytes damaged",
       [](Bytes f) {
         // Past the two zlib header bytes, inside the packed data. With a matching checksum,
         // decompression is the step left to notice it.
         f[compressed_at + 4] ^= 0xFF;
         f[compressed_at + 5] ^= 0xFF;
         return with_crc(f);
       },
       "contenido de estado danado (no descomprime)"},
  };
  // Confirms that the offsets still point at the start of the stream before the table relies on
  // them.
  ASSERT_EQ(good[compressed_at], 0x78);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto result = read_state_file(c.change(good));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), c.error);
  }
}

TEST(StateFile, WriterRefusesHeadersThatDoNotFit) {
  // Each length and the word count take two bytes, so 65536 is the first value that does not fit.
  // Each of the three is tried separately with the others small.
  const StateFile long_id{std::string(65536, 'm'), "1", {}, {}};
  EXPECT_EQ(write_state_file(long_id, {}).error(), "cabecera de estado demasiado grande");
  const StateFile long_version{"m", std::string(65536, 'v'), {}, {}};
  EXPECT_EQ(write_state_file(long_version, {}).error(), "cabecera de estado demasiado grande");
  const StateFile many_words{"m", "1", std::vector<std::uint32_t>(65536), {}};
  EXPECT_EQ(write_state_file(many_words, {}).error(), "cabecera de estado demasiado grande");
  // Id length and word count both at 65535, the largest value allowed, must still make the round
  // trip.
  const StateFile just_fits{std::string(65535, 'm'), "1", std::vector<std::uint32_t>(65535, 3), {}};
  const auto back = read_state_file(written(just_fits, {4}));
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(back->machine_id.size(), 65535u);
  EXPECT_EQ(back->words.size(), 65535u);
}

TEST(Compression, UncompressWantsTheExactLength) {
  const Bytes input = sample_state();
  const auto packed = compress_bytes(input);
  ASSERT_TRUE(packed.has_value());
  Bytes exact(input.size());
  EXPECT_TRUE(uncompress_bytes(*packed, exact));
  EXPECT_EQ(exact, input);
  Bytes longer(input.size() + 1);
  // The packed data would fit in the larger buffer, but a length that differs from the stated one
  // counts as damage. read_state_file relies on this to reject a wrong raw size.
  EXPECT_FALSE(uncompress_bytes(*packed, longer));
  Bytes shorter(input.size() - 1);
  EXPECT_FALSE(uncompress_bytes(*packed, shorter));
  Bytes none;
  // No input is not the same as a packed empty state: without a zlib stream the call fails, even
  // though no output is wanted.
  EXPECT_FALSE(uncompress_bytes({}, none));
}

}  // namespace
}  // namespace plena::sdk

/*
 * Reads 7z archives from memory through the LZMA SDK. The SDK sees the bytes through a seekable
 * stream with a look-ahead buffer and takes its memory from an allocator with a fixed budget,
 * shared by the database and the decoded block. open parses the directory into the member list,
 * and read extracts one member, keeping the decoded block so that neighbours in the same block
 * need no new decode. The SDK structures point into the object itself, so it must stay at one
 * address; open creates it on the heap.
 */
#include "archive/seven_zip_archive.hpp"

#include <cstdlib>
#include <cstring>
#include <limits>

extern "C" {
#include "7zCrc.h"
}

#include "archive/messages.hpp"
#include "archive/utf8.hpp"

namespace plena::archive::detail {
namespace {

// Each block carries its size in front so that freeing can return it to the budget.
constexpr std::size_t header_size = alignof(std::max_align_t);

SdkAllocator& allocator_of(ISzAllocPtr p) {
  // The ISzAlloc is the first member of SdkAllocator, which the SDK hands back unchanged.
  return *const_cast<SdkAllocator*>(reinterpret_cast<const SdkAllocator*>(p));
}

void* sdk_alloc(ISzAllocPtr p, size_t n) {
  SdkAllocator& a = allocator_of(p);
  // The subtraction cannot wrap, because outstanding never exceeds budget. With a budget of 100
  // and 70 outstanding, a request for 40 is refused as only 30 remain. The SDK reports a refusal
  // as SZ_ERROR_MEM.
  if (n == 0 || n > sdk_max_allocation || n > a.budget - a.outstanding) return nullptr;
  auto* block = static_cast<std::uint8_t*>(std::malloc(n + header_size));
  if (block == nullptr) return nullptr;
  const std::uint64_t size = n;
  std::memcpy(block, &size, sizeof size);
  // Only the requested bytes are charged, not the header; sdk_free gives back the same figure.
  a.outstanding += n;
  return block + header_size;
}

void sdk_free(ISzAllocPtr p, void* address) {
  // Null has to be accepted: drop_cache frees its pointer without testing it.
  if (address == nullptr) return;
  auto* block = static_cast<std::uint8_t*>(address) - header_size;
  std::uint64_t size = 0;
  std::memcpy(&size, block, sizeof size);
  allocator_of(p).outstanding -= size;
  std::free(block);
}

}  // namespace

SdkAllocator make_sdk_allocator(std::uint64_t budget) {
  SdkAllocator a{};
  a.vt.Alloc = sdk_alloc;
  a.vt.Free = sdk_free;
  a.budget = budget;
  return a;
}

namespace {

MemoryStream& stream_of(ISeekInStreamPtr p) {
  // Works only while vt is the first member of MemoryStream, as the pointer to it is reinterpreted
  // as the whole stream.
  return *const_cast<MemoryStream*>(reinterpret_cast<const MemoryStream*>(p));
}

SRes stream_read(ISeekInStreamPtr p, void* buffer, size_t* size) {
  MemoryStream& s = stream_of(p);
  // stream_seek keeps pos at or below size, so the remainder cannot wrap. At the end the read
  // succeeds with a count of 0, which is how the SDK recognises end of input.
  const std::uint64_t n = std::min<std::uint64_t>(*size, s.size - s.pos);
  if (n != 0) std::memcpy(buffer, s.data + s.pos, n);
  s.pos += n;
  *size = static_cast<size_t>(n);
  return SZ_OK;
}

SRes stream_seek(ISeekInStreamPtr p, Int64* offset, ESzSeek origin) {
  MemoryStream& s = stream_of(p);
  std::int64_t base = 0;
  switch (origin) {
    case SZ_SEEK_SET: base = 0; break;
    case SZ_SEEK_CUR: base = static_cast<std::int64_t>(s.pos); break;
    case SZ_SEEK_END: base = static_cast<std::int64_t>(s.size); break;
    default: return SZ_ERROR_PARAM;
  }
  std::int64_t target = 0;
  // A seek to exactly the end is allowed, anything beyond or before the start is not, and a
  // refused seek leaves pos as it was. With 100 bytes, -32 from the end lands on 68.
  if (__builtin_add_overflow(base, *offset, &target) || target < 0 || static_cast<std::uint64_t>(target) > s.size)
    return SZ_ERROR_READ;
  s.pos = static_cast<std::uint64_t>(target);
  *offset = target;
  return SZ_OK;
}

void ensure_crc_tables() {
  // A function-local static runs the SDK's table setup once, even if several threads open archives
  // together. The SDK needs the tables before it checks any CRC.
  static const bool ready = (CrcGenerateTable(), true);
  (void)ready;
}

std::pair<ArchiveErrorKind, std::string_view> describe(SRes result) {
  using K = ArchiveErrorKind;
  switch (result) {
    // Covers requests refused by the budget as well as a failed malloc, hence too_large and not
    // invalid.
    case SZ_ERROR_MEM: return {K::too_large, msg::sz_memory};
    case SZ_ERROR_CRC: return {K::invalid, msg::crc_mismatch};
    case SZ_ERROR_UNSUPPORTED: return {K::unsupported, msg::sz_unsupported};
    case SZ_ERROR_INPUT_EOF: return {K::invalid, msg::data_truncated};
    case SZ_ERROR_NO_ARCHIVE: return {K::invalid, msg::sz_not_7z};
    default: return {K::invalid, msg::sz_structure};
  }
}

std::string file_name(const CSzArEx& db, std::size_t k) {
  if (db.FileNameOffsets == nullptr || db.FileNames == nullptr) return {};
  // The first call, with no buffer, only returns the length in UTF-16 units; the second fills the
  // buffer. An archive without names gives empty strings.
  std::size_t length = SzArEx_GetFileNameUtf16(&db, k, nullptr);
  std::vector<std::uint16_t> units(length);
  SzArEx_GetFileNameUtf16(&db, k, units.data());
  // The stored length counts the terminating 0.
  if (!units.empty()) units.pop_back();
  return utf16_to_utf8(units);
}

}  // namespace

SevenZipArchive::SevenZipArchive(std::vector<std::uint8_t> bytes, std::string name, ArchiveLimits limits)
    : bytes_(std::move(bytes)), name_(std::move(name)), limits_(limits), look_buffer_(std::make_unique<LookBuffer>()) {
  allocator_ = make_sdk_allocator(sdk_memory_budget);
  memory_stream_.vt.Read = stream_read;
  memory_stream_.vt.Seek = stream_seek;
  // Taken from bytes_ after the move, so it stays valid only as long as bytes_ is not altered.
  memory_stream_.data = bytes_.data();
  memory_stream_.size = bytes_.size();
  LookToRead2_CreateVTable(&look_stream_, 0);
  look_stream_.realStream = &memory_stream_.vt;
  look_stream_.buf = look_buffer_->data;
  look_stream_.bufSize = look_size;
  LookToRead2_INIT(&look_stream_);
  ensure_crc_tables();
  // Initialising here lets the destructor free the database even when opening fails.
  SzArEx_Init(&database_);
}

SevenZipArchive::~SevenZipArchive() {
  // The cache and the database were both allocated through allocator_, so both go back to it
  // before the members are destroyed.
  drop_cache();
  SzArEx_Free(&database_, &allocator_.vt);
}

void SevenZipArchive::drop_cache() {
  ISzAlloc_Free(&allocator_.vt, cache_);
  cache_ = nullptr;
  cache_size_ = 0;
  // This value is the SDK's mark for "no block decoded", so the next read cannot mistake the empty
  // cache for a hit.
  cached_folder_ = 0xFFFFFFFF;
}

OpenResult SevenZipArchive::open(std::vector<std::uint8_t> bytes, std::string name, ArchiveLimits limits) {
  using K = ArchiveErrorKind;
  std::unique_ptr<SevenZipArchive> sz(new SevenZipArchive(std::move(bytes), std::move(name), limits));
  const auto fail = [&](K kind, std::string_view text) {
    return std::unexpected(archive_error(kind, sz->name_, text));
  };
  const SRes opened = SzArEx_Open(&sz->database_, &sz->look_stream_.vt, &sz->allocator_.vt, &sz->allocator_.vt);
  if (opened != SZ_OK) {
    const auto [kind, text] = describe(opened);
    return fail(kind, text);
  }
  const CSzArEx& db = sz->database_;
  if (db.NumFiles > limits.max_members) return fail(K::too_large, msg::too_many_members);
  // The loop below indexes these positions without further tests, so files without them are
  // refused first.
  if (db.NumFiles > 0 && db.UnpackPositions == nullptr) return fail(K::invalid, msg::sz_structure);

  sz->members_.reserve(db.NumFiles);
  for (std::uint32_t k = 0; k < db.NumFiles; ++k) {
    ArchiveMember member;
    member.name = file_name(db, k);
    // Sizes are differences of neighbouring positions: 0, 100, 350 means members of 100 and 250
    // bytes. A falling position would wrap the unsigned subtraction.
    if (db.UnpackPositions[k + 1] < db.UnpackPositions[k]) return fail(K::invalid, msg::sz_member_size);
    member.size = db.UnpackPositions[k + 1] - db.UnpackPositions[k];
    member.is_directory = db.IsDirs != nullptr && SzArEx_IsDir(&db, k);
    // A CRC is copied only where the archive defines one; otherwise the member keeps its default.
    if (SzBitWithVals_Check(&db.CRCs, k)) member.crc32 = db.CRCs.Vals[k];
    sz->members_.push_back(std::move(member));
  }
  return sz;
}

std::expected<std::vector<std::uint8_t>, ArchiveError> SevenZipArchive::read(std::uint64_t index) {
  using K = ArchiveErrorKind;
  if (index >= members_.size()) return std::unexpected(archive_error(K::invalid, name_, msg::no_such_member));
  const ArchiveMember& member = members_[index];
  const auto fail = [&](K kind, std::string_view text) {
    return std::unexpected(member_error(kind, name_, member.name, text));
  };
  if (member.is_directory) return fail(K::invalid, msg::is_folder);
  // This bounds the member, not the work: extraction may decode the whole block holding it, and
  // that is bounded by the allocator's budget.
  if (member.size > limits_.max_member_bytes) return fail(K::too_large, msg::member_too_large);

  const std::uint32_t folder_before = cached_folder_;
  const std::uint8_t* cache_before = cache_;
  std::size_t offset = 0;
  std::size_t processed = 0;
  const SRes result = SzArEx_Extract(&database_, &look_stream_.vt, static_cast<UInt32>(index), &cached_folder_, &cache_,
                                     &cache_size_, &offset, &processed, &allocator_.vt, &allocator_.vt);
  // Counts real decodes: a read served from the cached block changes neither the pointer nor the
  // block index.
  if (cache_ != nullptr && (cache_ != cache_before || cached_folder_ != folder_before)) ++folder_decodes_;
  if (result != SZ_OK) {
    // After a failed decode the SDK keeps the block's index with a half-filled buffer and
    // would serve it as cached on the next read of that block.
    drop_cache();
    const auto [kind, text] = describe(result);
    return fail(kind, text);
  }
  // Offset is tested before it is subtracted. In a block of 1000 bytes, a member of 150 at offset
  // 900 has only 100 left and is refused.
  if (processed != member.size || offset > cache_size_ || cache_size_ - offset < member.size ||
      (member.size > 0 && cache_ == nullptr))
    return fail(K::invalid, msg::sz_size_mismatch);
  if (member.size == 0) return std::vector<std::uint8_t>{};
  // The bytes are copied out because the next read may replace the cached block.
  return std::vector<std::uint8_t>(cache_ + offset, cache_ + offset + member.size);
}

}  // namespace plena::archive::detail

#pragma once
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "sdk/plena_core.h"

namespace plena {

// The two-call protocol for a text: ask for the length with no buffer, then fill a
// buffer of that length. Gives the failing status when either call fails (a first call
// may answer ok or buffer_too_small).
template <class Call>
std::expected<std::string, plena_status> fetch_core_text(Call&& call) {
  std::size_t length = 0;
  plena_status status = call(nullptr, &length);
  if (status != PLENA_STATUS_OK && status != PLENA_STATUS_BUFFER_TOO_SMALL) return std::unexpected(status);
  std::string text(length, '\0');
  std::size_t filled = length;
  status = call(text.data(), &filled);
  if (status != PLENA_STATUS_OK) return std::unexpected(status);
  // The reported length counts the terminating NUL.
  text.resize(filled == 0 ? 0 : filled - 1);
  return text;
}

// The same for a counted list of records; only the records the buffer holds are kept.
template <class Record, class Call>
std::expected<std::vector<Record>, plena_status> fetch_core_records(Call&& call) {
  uint32_t count = 0;
  plena_status status = call(nullptr, &count);
  if (status != PLENA_STATUS_OK && status != PLENA_STATUS_BUFFER_TOO_SMALL) return std::unexpected(status);
  std::vector<Record> records(count, Record{});
  uint32_t filled = count;
  status = call(records.data(), &filled);
  if (status != PLENA_STATUS_OK) return std::unexpected(status);
  if (filled < records.size()) records.resize(filled);
  return records;
}

}  // namespace plena

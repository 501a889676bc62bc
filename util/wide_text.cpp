/*
 * Converts between UTF-8 and UTF-16 on Windows, calling the system twice each way: once to
 * measure, once to fill a string of exactly that size.
 */
#include "util/wide_text.hpp"

#ifdef _WIN32
#include <windows.h>

#include <climits>

namespace plena {

std::wstring to_wide(std::string_view text) {
  // The length is passed as an int, and the Win32 call treats a length of zero as an error.
  if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) return {};
  const int length = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  if (units <= 0) return {};
  // No terminator is counted in units, because the length was given explicitly.
  std::wstring out(static_cast<std::size_t>(units), L'\0');
  if (MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), units) != units) return {};
  return out;
}

std::string to_utf8(std::wstring_view text) {
  if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) return {};
  const int length = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string out(static_cast<std::size_t>(bytes), '\0');
  if (WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), bytes, nullptr, nullptr) != bytes) return {};
  return out;
}

}  // namespace plena
#endif

#pragma once
// Text at the Win32 boundary: the program keeps UTF-8 everywhere and converts to and from
// the UTF-16 of the wide Win32 calls only where it calls them.
#ifdef _WIN32
#include <string>
#include <string_view>

namespace plena {

// UTF-8 to UTF-16; empty for an empty text, one longer than INT_MAX bytes or one that
// converts to nothing. Invalid sequences become U+FFFD, as Windows replaces them.
std::wstring to_wide(std::string_view text);

// UTF-16 to UTF-8; empty for an empty text, one longer than INT_MAX units or a failed
// conversion.
std::string to_utf8(std::wstring_view text);

}  // namespace plena
#endif

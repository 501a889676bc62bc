#include "app/console.hpp"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <streambuf>
#include <string>

#include "util/wide_text.hpp"
#endif

namespace plena::cli {

#ifdef _WIN32

void restrict_library_search() noexcept { SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32); }

namespace {

// The C runtime hands a console its bytes in pieces and reads them in the console's code
// page, which garbles every name outside ASCII. A console stream is written as wide text
// instead, whole sequences at a time.
class ConsoleBuffer final : public std::streambuf {
 public:
  explicit ConsoleBuffer(HANDLE console) : console_(console) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    pending_.push_back(traits_type::to_char_type(c));
    if (c == '\n') write_pending();
    return c;
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    pending_.append(text, static_cast<std::size_t>(count));
    if (pending_.find('\n') != std::string::npos) write_pending();
    return count;
  }
  int sync() override {
    write_pending();
    return 0;
  }

 private:
  // A sequence cut at the end waits for the rest of its bytes.
  void write_pending() {
    std::size_t whole = pending_.size();
    for (std::size_t back = 1; back <= 3 && back <= pending_.size(); ++back) {
      const auto byte = static_cast<unsigned char>(pending_[pending_.size() - back]);
      if ((byte & 0xC0) != 0x80) {
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        if (length > back) whole = pending_.size() - back;
        break;
      }
    }
    const std::wstring wide = plena::to_wide(std::string_view(pending_).substr(0, whole));
    pending_.erase(0, whole);
    for (std::size_t done = 0; done < wide.size();) {
      DWORD written = 0;
      const auto chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
      if (!WriteConsoleW(console_, wide.data() + done, chunk, &written, nullptr) || written == 0) break;
      done += written;
    }
  }

  HANDLE console_;
  std::string pending_;
};

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != FALSE;
}

// Never destroyed: the streams flush into them until the very end of the process.
void write_wide(std::ostream& stream, HANDLE console) {
  if (is_console(console)) stream.rdbuf(new ConsoleBuffer(console));
}

HANDLE console_output() {
  return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
}

}  // namespace

void attach_console() noexcept {
  auto usable = [](HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; };
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  const bool out_ok = usable(out);
  const bool err_ok = usable(err);
  if (out_ok && err_ok) {
    write_wide(std::cout, out);
    write_wide(std::cerr, err);
    return;
  }
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  // A stream that already had a handle keeps it, so a redirection on the command line
  // survives while the other stream goes to the console.
  FILE* ignored = nullptr;
  if (!out_ok) freopen_s(&ignored, "CONOUT$", "w", stdout);
  if (!err_ok) freopen_s(&ignored, "CONOUT$", "w", stderr);
  const HANDLE console = console_output();
  write_wide(std::cout, out_ok ? out : console);
  write_wide(std::cerr, err_ok ? err : console);
}

std::vector<std::string> command_line_arguments(int, char**) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> out;
  if (wide == nullptr) return out;
  for (int i = 1; i < count; ++i) out.push_back(plena::to_utf8(wide[i]));
  LocalFree(static_cast<HLOCAL>(wide));
  return out;
}

#else

void restrict_library_search() noexcept {}
void attach_console() noexcept {}

std::vector<std::string> command_line_arguments(int argc, char** argv) {
  std::vector<std::string> out;
  for (int i = 1; i < argc; ++i) out.emplace_back(argv[i]);
  return out;
}

#endif

}  // namespace plena::cli

/*
 * Reads an image through PIL in a separate Python process: an interpreter that can import PIL is
 * looked for first, then given a short script, and what the script prints is the answer.
 */
#include "support/pil_image.hpp"

#include <cstdlib>

#include "support/run_executable.hpp"

namespace plena::test {

std::string python_with_pil() {
  for (const char* candidate : {"python3", "/usr/bin/python3"}) {
    const std::string probe = std::string(candidate) + " -c 'import PIL' >/dev/null 2>&1";
    if (std::system(probe.c_str()) == 0) return candidate;
  }
  return {};
}

std::optional<std::string> pil_image_shape(const std::filesystem::path& path) {
  const std::string python = python_with_pil();
  if (python.empty()) return std::nullopt;
  const ExecutableOutcome outcome = run_executable(
      python, {"-c",
               "import sys\nfrom PIL import Image\ntry:\n im = Image.open(sys.argv[1]); im.load()\n"
               " print(im.size[0], im.size[1], im.mode, end='')\nexcept Exception:\n print('error', end='')",
               path.string()});
  // The script catches its own failures and still exits with 0, so another code means Python
  // itself failed; both give "error".
  return outcome.code == 0 ? outcome.out : std::string("error");
}

}  // namespace plena::test

#include "tools/capture.hpp"

#include <array>
#include <span>
#include <system_error>

#include "session/frame_image.hpp"
#include "util/file_io.hpp"
#include "util/file_name.hpp"

namespace plena {

std::expected<void, std::string> check_capture_names(const std::filesystem::path& prefix) {
  for (const char* extension : {".bmp", ".json"}) {
    std::filesystem::path path = prefix;
    path += extension;
    if (!file_name_fits(path)) {
      FileError error = make_file_error(FileErrorKind::unwritable, path, "no se pudo escribir");
      error.reason = system_reason_text(std::make_error_code(std::errc::filename_too_long));
      return std::unexpected(file_error_text(error));
    }
    if (auto checked = check_write_target(path); !checked) return std::unexpected(file_error_text(checked.error()));
  }
  return {};
}

std::expected<void, std::string> write_capture(const std::filesystem::path& prefix, const VideoFrame& frame,
                                               const nlohmann::ordered_json& record) {
  SystemFileCalls calls;
  return write_capture(prefix, frame, record, calls);
}

std::expected<void, std::string> write_capture(const std::filesystem::path& prefix, const VideoFrame& frame,
                                               const nlohmann::ordered_json& record, FileWriteCalls& calls) {
  auto bmp = encode_bmp(frame);
  if (!bmp) return std::unexpected("no se pudo generar la captura: " + bmp.error());
  // Texts in the record are UTF-8 and stay so; anything else is replaced, never thrown.
  const std::string text =
      record.dump(2, ' ', /*ensure_ascii=*/false, nlohmann::ordered_json::error_handler_t::replace) + "\n";

  struct Part {
    std::filesystem::path path;
    std::span<const std::uint8_t> bytes;
    std::filesystem::path temporary;
    std::filesystem::path kept;  // a second name of the file it replaces, when there was one
  };
  std::array<Part, 2> parts{Part{prefix, *bmp, {}},
                            Part{prefix, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, {}}};
  parts[0].path += ".bmp";
  parts[1].path += ".json";
  // Both files are made whole under temporary names first and named last, so that a disk
  // that fills up on the way leaves neither, never a picture without its record.
  std::error_code ec;
  const auto drop = [&] {
    for (const Part& part : parts) {
      if (!part.temporary.empty()) std::filesystem::remove(part.temporary, ec);
      if (!part.kept.empty()) std::filesystem::remove(part.kept, ec);
    }
  };
  for (Part& part : parts) {
    auto written = write_temporary(part.path, part.bytes, calls);
    if (!written) {
      drop();
      return std::unexpected(file_error_text(written.error()));
    }
    part.temporary = std::move(*written);
  }
  // The files of an earlier capture keep a second name until both new ones are in place, so
  // that a failure on the way puts the earlier pair back whole.
  for (Part& part : parts) {
    auto kept = keep_replaced_file(part.path);
    if (!kept) {
      drop();
      return std::unexpected(file_error_text(kept.error()));
    }
    part.kept = std::move(*kept);
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    auto placed = put_temporary_in_place(parts[i].path, parts[i].temporary, calls);
    parts[i].temporary.clear();
    if (!placed) {
      for (std::size_t j = 0; j < i; ++j) {
        const std::filesystem::path placed_file = written_file_of(parts[j].path);
        if (parts[j].kept.empty() || calls.replace(parts[j].kept, placed_file)) {
          std::filesystem::remove(placed_file, ec);
        } else {
          parts[j].kept.clear();
        }
      }
      drop();
      return std::unexpected(file_error_text(placed.error()));
    }
  }
  drop();
  return {};
}

}  // namespace plena

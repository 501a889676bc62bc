#include "tools/capture.hpp"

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
  auto bmp = encode_bmp(frame);
  if (!bmp) return std::unexpected("no se pudo generar la captura: " + bmp.error());
  std::filesystem::path bmp_path = prefix;
  bmp_path += ".bmp";
  if (auto written = write_file(bmp_path, *bmp); !written) return std::unexpected(file_error_text(written.error()));

  // Texts in the record are UTF-8 and stay so; anything else is replaced, never thrown.
  const std::string text =
      record.dump(2, ' ', /*ensure_ascii=*/false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  std::filesystem::path json_path = prefix;
  json_path += ".json";
  if (auto written = write_file(json_path, text); !written) return std::unexpected(file_error_text(written.error()));
  return {};
}

}  // namespace plena

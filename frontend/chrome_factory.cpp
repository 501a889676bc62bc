#include "frontend/chrome_factory.hpp"

#include "frontend/frontend_messages.hpp"

namespace plena::frontend {

#ifndef _WIN32
// Only Windows builds have the native chrome (frontend/win32); elsewhere the drawn
// interface runs.
std::unique_ptr<NativeChrome> create_win32_chrome(std::string_view, Logger& logger) {
  logger.log(LogLevel::info, "{}", msg::no_chrome);
  return nullptr;
}
#endif

std::unique_ptr<NativeChrome> default_chrome_factory(std::string_view video_driver, std::string_view product_name,
                                                     Logger& logger) {
  if (video_driver != "windows") return nullptr;
  return create_win32_chrome(product_name, logger);
}

}  // namespace plena::frontend

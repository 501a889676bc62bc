#include "frontend/chrome_factory.hpp"

#include "frontend/frontend_messages.hpp"

namespace plena::frontend {

// Windows builds too have no native chrome yet: the drawn interface runs everywhere.
std::unique_ptr<NativeChrome> create_win32_chrome(std::string_view, Logger& logger) {
  logger.log(LogLevel::info, "{}", msg::no_chrome);
  return nullptr;
}

std::unique_ptr<NativeChrome> default_chrome_factory(std::string_view video_driver, std::string_view product_name,
                                                     Logger& logger) {
  if (video_driver != "windows") return nullptr;
  return create_win32_chrome(product_name, logger);
}

}  // namespace plena::frontend

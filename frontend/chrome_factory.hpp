#pragma once
#include <functional>
#include <memory>
#include <string_view>

#include "ui/native_chrome.hpp"
#include "util/log.hpp"

namespace plena::frontend {

// The native chrome of Windows' video driver, or none after logging why (always none
// in builds for other systems).
std::unique_ptr<NativeChrome> create_win32_chrome(std::string_view product_name, Logger& logger);

// What `HostWindow::create_window` asks for a chrome: the SDL video driver's name, the
// product name and the logger. Tests put a fake in its place.
using ChromeFactory =
    std::function<std::unique_ptr<NativeChrome>(std::string_view video_driver, std::string_view product_name, Logger&)>;

// A chrome only on Windows' video driver.
std::unique_ptr<NativeChrome> default_chrome_factory(std::string_view video_driver, std::string_view product_name,
                                                     Logger& logger);

}  // namespace plena::frontend

#pragma once
#include <string>
#include <vector>

#include "util/log.hpp"

namespace plena::test {

// A logger that keeps every line, with its level prefix, in `lines`.
inline Logger capture_logger(std::vector<std::string>& lines) {
  return Logger{[&lines](LogLevel level, std::string_view text) {
                  lines.push_back(std::string(log_prefix(level)) + std::string(text));
                },
                LogLevel::debug};
}

}  // namespace plena::test

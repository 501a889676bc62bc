/*
 * Checks that a Logger filters by level before formatting, hands finished lines to its sink and
 * lets no failure of formatting or of the sink reach the caller. Most tests collect the lines in
 * memory through Captured; the last two capture the real stderr to see the prefixes and the
 * behaviour with two threads. Two small types with their own fmt formatters make formatting
 * observable: one counts it, the other fails.
 */
#include "util/log.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Points at the test's own counter, because the formatter only gets a const reference and the
// count must outlive the call.
struct Counted {
  int* formatted;
};
struct Unformattable {};

}  // namespace

// Must be declared before the first log call that uses the type, as fmt looks the formatter up at
// compile time.
template <>
struct fmt::formatter<Counted> : fmt::formatter<std::string_view> {
  auto format(const Counted& c, fmt::format_context& ctx) const {
    ++*c.formatted;
    return fmt::formatter<std::string_view>::format("counted", ctx);
  }
};

// Compiles like any other formatter and fails only when the message is built, which is the case
// the logger has to absorb.
template <>
struct fmt::formatter<Unformattable> : fmt::formatter<std::string_view> {
  auto format(const Unformattable&, fmt::format_context&) const -> fmt::format_context::iterator {
    throw std::runtime_error("cannot format");
  }
};

namespace plena {
namespace {

// The sink keeps a pointer to this object, so it must stay in place and outlive its loggers. It
// copies each text, since a string_view need not be valid after the call.
struct Captured {
  std::vector<std::pair<LogLevel, std::string>> lines;
  Logger logger(LogLevel min) {
    return Logger{[this](LogLevel level, std::string_view text) { lines.emplace_back(level, std::string(text)); }, min};
  }
};

TEST(Logger, MessagesBelowTheMinimumAreNotFormatted) {
  Captured cap;
  int formatted = 0;
  Logger info = cap.logger(LogLevel::info);
  // Debug is below info, so the counter must stay at 0: the cost of formatting is spared, not just
  // the output.
  info.log(LogLevel::debug, "x {}", Counted{&formatted});
  EXPECT_EQ(formatted, 0);
  EXPECT_TRUE(cap.lines.empty());

  Logger debug = cap.logger(LogLevel::debug);
  debug.log(LogLevel::debug, "x {}", Counted{&formatted});
  EXPECT_EQ(formatted, 1);
  ASSERT_EQ(cap.lines.size(), 1u);
  EXPECT_EQ(cap.lines[0].second, "x counted");
}

TEST(Logger, FixedLevelFormsAndPlainText) {
  Captured cap;
  Logger logger = cap.logger(LogLevel::info);
  logger.info("{} y {}", "a", std::string("b"));
  logger.warn("{} {} {}", "w", 7u, std::uint64_t{18446744073709551615u});
  logger.error("{}", "e");
  // Doubled braces are expected to come out single here, even with no arguments.
  logger.log_text(LogLevel::info, "llaves {{literal}}");
  const std::vector<std::pair<LogLevel, std::string>> expected = {
      {LogLevel::info, "a y b"},
      {LogLevel::warn, "w 7 18446744073709551615"},
      {LogLevel::error, "e"},
      {LogLevel::info, "llaves {literal}"},
  };
  EXPECT_EQ(cap.lines, expected);
}

// With no sink set, logging must do nothing rather than fail.
TEST(Logger, EmptySinkAcceptsEverything) {
  Logger logger{{}, LogLevel::debug};
  logger.log(LogLevel::error, "{}", "nada");
  logger.log_text(LogLevel::debug, "nada");
  SUCCEED();
}

TEST(Logger, UnformattableMessageIsDroppedAndTheNextOneWritten) {
  Captured cap;
  Logger logger = cap.logger(LogLevel::debug);
  logger.log(LogLevel::error, "{}", Unformattable{});
  logger.log(LogLevel::info, "{}", "siguiente");
  ASSERT_EQ(cap.lines.size(), 1u);
  EXPECT_EQ(cap.lines[0].second, "siguiente");
}

TEST(Logger, ThrowingSinkIsIgnored) {
  Logger logger{[](LogLevel, std::string_view) { throw std::runtime_error("sink"); }, LogLevel::info};
  EXPECT_NO_THROW(logger.log(LogLevel::error, "{}", "x"));
}

TEST(StderrLogSink, PrefixesByLevel) {
  Logger logger{stderr_log_sink, LogLevel::debug};
  testing::internal::CaptureStderr();
  logger.log_text(LogLevel::debug, "d");
  logger.log_text(LogLevel::info, "i");
  logger.log_text(LogLevel::warn, "w");
  logger.log_text(LogLevel::error, "e");
  logger.log_text(LogLevel::info, "");
  // A level outside the enum still gets its line, without a prefix, as info does.
  stderr_log_sink(static_cast<LogLevel>(9), "otro");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "debug: d\ni\naviso: w\nerror: e\n\notro\n");
}

TEST(StderrLogSink, LinesFromTwoThreadsStayWhole) {
  constexpr int count = 500;
  const std::string long_text(200, 'x');
  testing::internal::CaptureStderr();
  {
    Logger a{stderr_log_sink, LogLevel::info};
    // The copy writes through the same stderr_log_sink, so whole lines depend on that function and
    // not on a shared Logger. Leaving the block joins both threads, so the capture is read after
    // the last write.
    Logger b = a;
    std::jthread t1([&] {
      for (int i = 0; i < count; ++i) a.log(LogLevel::warn, "{}", long_text);
    });
    std::jthread t2([&] {
      for (int i = 0; i < count; ++i) b.log(LogLevel::error, "{}", long_text);
    });
  }
  const std::string out = testing::internal::GetCapturedStderr();
  int warns = 0, errors = 0;
  std::size_t start = 0;
  while (start < out.size()) {
    const auto end = out.find('\n', start);
    // Text without a final newline would be a line cut short.
    ASSERT_NE(end, std::string::npos);
    const std::string line = out.substr(start, end - start);
    if (line == "aviso: " + long_text) {
      ++warns;
    } else if (line == "error: " + long_text) {
      ++errors;
    } else {
      FAIL() << "mixed line: " << line;
    }
    start = end + 1;
  }
  // Whole lines are not enough: the totals show that none was lost.
  EXPECT_EQ(warns, count);
  EXPECT_EQ(errors, count);
}

}  // namespace
}  // namespace plena

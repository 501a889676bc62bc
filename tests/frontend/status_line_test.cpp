// The status bar's message: new for six seconds, an error until the user's next action.
#include <gtest/gtest.h>

#include "frontend/status_line.hpp"

namespace plena::frontend {
namespace {

constexpr std::int64_t second = 1'000'000'000;

TEST(StatusLine, AReportFadesAfterSixSecondsAKeptOneAtTheNextAction) {
  StatusLine line;
  EXPECT_FALSE(line.fresh(0)) << "no message";
  line.show("state saved", 10 * second);
  EXPECT_TRUE(line.fresh(16 * second - 1));
  EXPECT_FALSE(line.fresh(16 * second));

  line.keep();
  EXPECT_TRUE(line.fresh(100 * second));
  line.release();
  EXPECT_FALSE(line.fresh(100 * second));

  line.keep();
  line.show("state loaded", 20 * second);
  EXPECT_FALSE(line.kept()) << "a new message does not wait for the user";
  line.backdate(7 * second);
  EXPECT_FALSE(line.fresh(20 * second));
  line.keep();
  line.clear();
  EXPECT_FALSE(line.fresh(20 * second)) << "an empty bar shows nothing new";
}

}  // namespace
}  // namespace plena::frontend

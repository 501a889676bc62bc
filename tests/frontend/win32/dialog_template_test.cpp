/*
 * Pins the word layout that make_dialog_template builds: eleven fixed words, the zero-terminated
 * title, the point size and the zero-terminated font name.
 */
#include "frontend/win32/dialog_template.hpp"

#include <gtest/gtest.h>

namespace plena::frontend::win32 {
namespace {

TEST(DialogTemplate, HoldsTheFrameTitleAndFontWordByWord) {
  const DialogTemplate keys = make_dialog_template(u"Keys", 420, 240);
  // The eleven words before the title include the size, 420 by 240, so 11 + 5 + 1 + 9 makes 26.
  const DialogTemplate expected = {0x08C0, 0x80C8, 0, 0, 0,    0,    0,    420,  240,  0,    0,    u'K', u'e',
                                   u'y',   u's',   0, 9, u'S', u'e', u'g', u'o', u'e', u' ', u'U', u'I', 0};
  EXPECT_EQ(keys.size(), 26u);
  EXPECT_EQ(keys, expected);
}

TEST(DialogTemplate, AnEmptyTitleKeepsItsTerminatingZero) {
  const DialogTemplate empty = make_dialog_template(u"", 10, 20);
  ASSERT_EQ(empty.size(), 22u);
  EXPECT_EQ(empty[11], 0);  // the title's end
  EXPECT_EQ(empty[12], 9);  // then the point size
}

TEST(DialogTemplate, TitlesOutsideTheBasicPlaneKeepTheirSurrogates) {
  // U+1D11E takes two UTF-16 words, so the title fills words 11 to 13 and its zero moves to 14.
  const DialogTemplate t = make_dialog_template(u"a\U0001D11E", 1, 1);
  ASSERT_EQ(t.size(), 25u);
  EXPECT_EQ(t[11], u'a');
  EXPECT_EQ(t[12], 0xD834);
  EXPECT_EQ(t[13], 0xDD1E);
  EXPECT_EQ(t[14], 0);
}

}  // namespace
}  // namespace plena::frontend::win32

/*
 * Checks the LZMA SDK's CRC-32, whose table must be generated first.
 */
#include <gtest/gtest.h>

extern "C" {
#include "7zCrc.h"
}

TEST(LzmaSdk, CrcTableGivesTheKnownCheckValue) {
  CrcGenerateTable();
  const char text[] = "123456789";
  EXPECT_EQ(CrcCalc(text, 9), 0xCBF43926u);
}

#include "ui/about_banner_fit.hpp"

#include <gtest/gtest.h>

namespace plena::frontend {
namespace {

TEST(AboutBannerFit, CentresThePictureInsideAMarginOfAnEighthOfTheHeight) {
  struct Case {
    int width, height;
    BannerPlacement want;
  };
  const Case cases[] = {
      {250, 64, {19, 8, 212, 48}},      // the height limits: wider side margins
      {16, 2, {5, 0, 7, 2}},            // a box of 15.5 × 1.5; the height rounds up to 2
      {720, 400, {50, 130, 620, 140}},  // the width limits: centred vertically
      {720, 163, {90, 20, 540, 122}},   // its own size still keeps the margins
  };
  for (const Case& c : cases)
    EXPECT_EQ(fit_about_banner(c.width, c.height, 720, 163), c.want) << c.width << "x" << c.height;
}

TEST(AboutBannerFit, NothingWhenTheBoxOrThePictureHasNoSize) {
  EXPECT_EQ(fit_about_banner(0, 10, 720, 163), BannerPlacement{});
  EXPECT_EQ(fit_about_banner(10, 0, 720, 163), BannerPlacement{});
  EXPECT_EQ(fit_about_banner(4, 100, 720, 163), BannerPlacement{});  // margins eat the width
  EXPECT_EQ(fit_about_banner(250, 64, 0, 163), BannerPlacement{});
  EXPECT_EQ(fit_about_banner(250, 64, 720, 0), BannerPlacement{});
}

}  // namespace
}  // namespace plena::frontend

#pragma once

#include <gtest/gtest.h>

#include "defs/ui_language.hpp"

namespace plena::frontend {

// Runs a case with the interface in English and puts the language back afterwards,
// since the interface language belongs to the whole process.
class EnglishInterface : public ::testing::Test {
 protected:
  void SetUp() override { set_current_ui_language(UiLanguage::en); }
  void TearDown() override { set_current_ui_language(saved_); }

 private:
  const UiLanguage saved_ = current_ui_language();
};

}  // namespace plena::frontend

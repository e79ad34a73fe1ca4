// A fixture that runs its tests under the C.UTF-8 global locale (where
// legacy bytes are not valid UTF-8) and puts the previous locale back.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace cadenzo::test {

class Utf8LocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  }
  void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

 private:
  std::string saved_;
};

}  // namespace cadenzo::test

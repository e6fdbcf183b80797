// QVMAIN in a pseudo-terminal of its own, in a fresh copy of the sample
// data, taken to the main menu by start().
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "tests/e2e/pty_terminal.h"

namespace qv::e2e {

struct QvmainInTerminal : ::testing::Test {
  std::filesystem::path dir = fresh_sample_copy();
  std::unique_ptr<PtyTerminal> term;

  void start(std::map<std::string, std::string> env = {}) {
    std::string failure;
    term = start_qvmain_to_menu(dir, env, &failure);
    ASSERT_TRUE(term) << failure;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
};

}  // namespace qv::e2e

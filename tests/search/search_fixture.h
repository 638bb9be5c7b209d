// A fixture for tests that call the search directly, as the engine's own move would.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "search/search.h"
#include "shell/shell.h"
#include "support/test_support.h"

class SearchFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    flags_ = shell::settings.flags;
    shell::settings.flags &= ~shell::FLAG_POST;
    shell::search_state = shell::STATE_THINKING;
    shell::stop_search = 0;
  }
  void TearDown() override {
    shell::settings.flags = flags_;
    shell::search_state = shell::STATE_IDLE;
    shell::stop_search = 0;
    board::ply = 0;
  }
  // Sets a position up as a search root, with no clock or input polls during the search.
  void prepare(const char* fen) {
    testing_support::setup(fen);
    search::set_game_phase();
    search::clear_search_stats();
    search::time_settings.poll_evals = INT64_MAX;
  }

 private:
  unsigned flags_ = 0;
};

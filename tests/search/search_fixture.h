// A fixture for tests that call the search directly, as the engine's own move would.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "frame/frame.h"
#include "search/search.h"
#include "support/test_support.h"

class SearchFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    flags_ = frame::settings.flags;
    frame::settings.flags &= ~frame::FLAG_POST;
    frame::search_state = frame::STATE_THINKING;
    frame::stop_search = 0;
  }
  void TearDown() override {
    frame::settings.flags = flags_;
    frame::search_state = frame::STATE_IDLE;
    frame::stop_search = 0;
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

// The root's moves and lines: a restriction limits the moves played and leaves the table sound
// for later searches, and a multi-line search gives distinct legal lines, best first.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "frame/frame.h"
#include "search/search.h"
#include "search_fixture.h"
#include "support/test_support.h"

using namespace search;

namespace {

// White mates with a1a8; g1f1 is one of the quiet moves.
constexpr const char* MATE_IN_ONE = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1";

move_entry coord(const char* text) {
  move_entry m{};
  m.move = board::make_move_word(board::text_square(text[0], text[1]), board::text_square(text[2], text[3]));
  return m;
}

std::string text_of(const move_entry& m) {
  char t[8];
  return board::move_text(m, t);
}

class RootMoves : public SearchFixture {
 protected:
  void SetUp() override {
    SearchFixture::SetUp();
    frame::settings.flags |= frame::FLAG_TRANSREF;
    clear_ttable();
    // An analysis would read the test's standard input, and stop at its end.
    hook_ = input_hook;
    input_hook = [] {};
  }
  void TearDown() override {
    input_hook = hook_;
    clear_root_restriction();
    root_selection.lines = 1;
    SearchFixture::TearDown();
  }
  InputHook hook_ = nullptr;
  // The best move of an analysis search to `depth`.
  std::string best(int depth) {
    time_settings.start_time = int32_t(clock_cs());
    iterate(depth, frame::STATE_ANALYSING, nullptr);
    frame::search_state = frame::STATE_IDLE;
    return text_of(pv[0][0]);
  }
};

TEST_F(RootMoves, TheFrontEndsChoicesDecideTheMovePlayed) {
  struct Step {
    bool allowed;
    const char* move;  // "all" for every move
  };
  struct Case {
    std::vector<Step> steps;
    const char* best;  // nullptr: anything but a1a8
  } cases[] = {
      {{{false, "a1a8"}}, nullptr},
      {{{false, "all"}, {true, "g1f1"}}, "g1f1"},
      {{{false, "a1a8"}, {true, "a1a8"}}, "a1a8"},
      {{{false, "all"}, {true, "all"}}, "a1a8"},
      {{{false, "all"}, {true, "g1f1"}, {true, "a1a8"}}, "a1a8"},
      {{{false, "all"}}, "a1a8"},                  // nothing left: every move is searched
      {{{false, "all"}, {true, "e2e4"}}, "a1a8"},  // nor is an illegal move one to search
  };
  for (const Case& c : cases) {
    prepare(MATE_IN_ONE);
    for (const Step& s : c.steps) {
      if (std::string(s.move) == "all")
        restrict_root(!s.allowed);
      else
        set_root_move(coord(s.move), s.allowed);
    }
    const std::string got = best(3);
    if (c.best)
      EXPECT_EQ(got, c.best) << c.steps.size() << " steps, first " << c.steps[0].move;
    else
      EXPECT_NE(got, "a1a8");
    clear_root_restriction();
  }
}

TEST_F(RootMoves, ARestrictedRootLeavesNoScoreInTheTable) {
  prepare(MATE_IN_ONE);
  restrict_root(true);
  set_root_move(coord("g1f1"), true);
  EXPECT_EQ(best(3), "g1f1");
  clear_root_restriction();
  // The table's entry for the root would give g1f1's score as the position's.
  EXPECT_EQ(best(3), "a1a8");
}

TEST_F(RootMoves, ARestrictionHoldsForItsOwnPositionOnly) {
  prepare(MATE_IN_ONE);
  set_root_move(coord("a1a8"), false);
  prepare("6k1/5ppp/8/8/8/8/5PPP/R6K w - - 0 1");  // the same mate, another position
  EXPECT_EQ(best(3), "a1a8");
}

// With no choice at the root, several lines are the ordinary search: its mate score, its move.
TEST_F(RootMoves, NoChoiceGivesTheOrdinarySearch) {
  root_selection.lines = 3;
  prepare("R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1");  // mated
  time_settings.start_time = int32_t(clock_cs());
  EXPECT_EQ(iterate(3, frame::STATE_ANALYSING, nullptr), -MATE_SCORE);
  frame::search_state = frame::STATE_IDLE;
  prepare("6k1/8/8/8/8/8/6PP/3r2K1 w - - 0 1");  // in check: only Kf2
  EXPECT_EQ(best(3), "g1f2");
}

// The UCI lines of a multi-line search, by depth: the multipv index, the score, the first move.
struct ShownLine {
  int index, score;
  std::string first;
};

std::vector<std::vector<ShownLine>> lines_by_depth(const std::string& out) {
  std::vector<std::vector<ShownLine>> depths;
  const std::regex line(R"(info depth (\d+) multipv (\d+) score (cp|mate) (-?\d+) .* pv (\S+))");
  std::istringstream in(out);
  std::string l;
  while (std::getline(in, l)) {
    std::smatch m;
    if (!std::regex_search(l, m, line)) continue;
    const size_t d = std::stoul(m[1]);
    if (depths.size() < d) depths.resize(d);
    // Mates above every other score, the shorter the higher; being mated below.
    constexpr int MATE_RANK = 1000000;
    const int value = std::stoi(m[4]);
    const int score = m[3] != "mate" ? value : value > 0 ? MATE_RANK - value : -MATE_RANK - value;
    depths[d - 1].push_back({std::stoi(m[2]), score, m[5]});
  }
  return depths;
}

TEST_F(RootMoves, LinesAreDistinctLegalAndBestFirst) {
  struct Case {
    const char* fen;
    int lines;
    const char* only;  // a restriction to these moves, or nullptr
    size_t shown;      // lines at each depth
    const char* best;  // the first line's move, or nullptr
  } cases[] = {
      {board::START_EPD, 3, nullptr, 3, nullptr},
      {MATE_IN_ONE, 4, nullptr, 4, "a1a8"},
      {"k7/8/8/8/8/8/8/K6R b - - 0 1", 16, nullptr, 3, nullptr},  // three legal moves
      {board::START_EPD, 2, "a2a3 h2h3 b1c3", 2, nullptr},
  };
  for (const Case& c : cases) {
    prepare(c.fen);
    std::set<std::string> allowed;
    if (c.only) {
      restrict_root(true);
      std::istringstream words(c.only);
      for (std::string w; words >> w;) {
        set_root_move(coord(w.c_str()), true);
        allowed.insert(w);
      }
    }
    root_selection.lines = c.lines;
    frame::settings.flags |= frame::FLAG_UCI | frame::FLAG_POST;
    const std::string out = testing_support::capture_stdout([&] { best(4); });
    frame::settings.flags &= ~(frame::FLAG_UCI | frame::FLAG_POST);
    const auto depths = lines_by_depth(out);
    ASSERT_EQ(depths.size(), 4u) << c.fen << "\n" << out;
    for (const auto& shown : depths) {
      ASSERT_EQ(shown.size(), c.shown) << c.fen << "\n" << out;
      std::set<std::string> firsts;
      for (size_t k = 0; k < shown.size(); ++k) {
        EXPECT_EQ(shown[k].index, int(k + 1)) << out;
        if (k > 0) {
          EXPECT_LE(shown[k].score, shown[k - 1].score) << c.fen << "\n" << out;
        }
        firsts.insert(shown[k].first);
        if (c.only) {
          EXPECT_EQ(allowed.count(shown[k].first), 1u) << shown[k].first;
        }
      }
      EXPECT_EQ(firsts.size(), shown.size()) << "each line its own first move\n" << out;
    }
    // The move played is the first line's of the last depth.
    EXPECT_EQ(text_of(pv[0][0]), depths.back()[0].first) << out;
    if (c.best) {
      EXPECT_EQ(depths.back()[0].first, c.best) << out;
    }
    clear_root_restriction();
  }
}

}  // namespace

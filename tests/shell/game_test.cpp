// The game record: playing and taking back moves, exact repetition lists, set-up
// boundaries, growth, the draw test and the engine's move line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frame/frame.h"
#include "shell/shell.h"
#include "support/test_support.h"

namespace {

using board::move_entry;

struct RepLists {
  std::vector<board::Key> white, black;
  bool operator==(const RepLists&) const = default;
};

RepLists rep_lists() {
  return {std::vector<board::Key>(board::rep_list_white, board::rep_list_white + board::rep_white_top),
          std::vector<board::Key>(board::rep_list_black, board::rep_list_black + board::rep_black_top)};
}

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame::set_defaults();
    frame::settings.flags |= frame::FLAG_XBOARD;
    frame::search_state = frame::STATE_IDLE;
    testing_support::setup(board::START_EPD);
    ASSERT_EQ(shell::init_the_game(&shell::the_game), 1);
  }

  // Plays a move given in algebraic or coordinate form into the game record.
  void move(const std::string& text) {
    move_entry m{};
    const std::string line = text + "\n";
    if (!board::parse_san_move(line.c_str(), m)) {
      ASSERT_EQ(shell::parse_coord_move(line.c_str(), m), 1) << text;
    }
    ASSERT_EQ(shell::make_user_move(shell::the_game, m), 1) << text;
  }
  void moves(const std::vector<std::string>& list) {
    for (const auto& t : list) move(t);
  }
};

TEST_F(GameTest, MovesAreRecordedWithTheStateBeforeThem) {
  const board::ply_state before = board::ply_states[0];
  moves({"e4", "d5", "exd5"});
  const shell::Game& g = *shell::the_game;
  ASSERT_EQ(g.count, 3);
  EXPECT_EQ(g.entries[0].move.move, board::make_move_word(0x14, 0x34));
  EXPECT_EQ(g.entries[0].root_state.hash_key, before.hash_key);
  EXPECT_EQ(g.entries[0].rev_after, 0) << "a pawn move resets the counter";
  EXPECT_EQ(board::turn, board::BLACK);
  EXPECT_EQ(board::ply_states[0].hash_key, board::compute_hash_key());
  move_entry illegal{};
  ASSERT_EQ(shell::parse_coord_move("e8e7\n", illegal), 1);
  EXPECT_EQ(shell::make_user_move(shell::the_game, illegal), 0);
  EXPECT_EQ(g.count, 3);
}

TEST_F(GameTest, TakeBackRestoresPositionAndRepetitionListsExactly) {
  // Each take-back must give back exactly what stood before the move, whether the move
  // emptied the lists (captures, pawn moves, castling) or extended them.
  moves({"Nf3", "Nf6", "Ng1", "Ng8", "e4", "Nc6", "Nf3", "Nf6", "Bc4", "Nxe4", "O-O", "Nf6", "Ng5"});
  std::vector<RepLists> lists;
  std::vector<board::Key> keys;
  // Replay to record what stood after every ply.
  testing_support::setup(board::START_EPD);
  ASSERT_EQ(shell::init_the_game(&shell::the_game), 1);
  lists.push_back(rep_lists());
  keys.push_back(board::ply_states[0].hash_key);
  for (const char* t : {"Nf3", "Nf6", "Ng1", "Ng8", "e4", "Nc6", "Nf3", "Nf6", "Bc4", "Nxe4", "O-O", "Nf6", "Ng5"}) {
    move(t);
    lists.push_back(rep_lists());
    keys.push_back(board::ply_states[0].hash_key);
  }
  for (int n = int(lists.size()) - 2; n >= 0; --n) {
    shell::take_back_move(shell::the_game);
    EXPECT_EQ(board::ply_states[0].hash_key, keys[n]) << n;
    EXPECT_EQ(board::compute_hash_key(), keys[n]) << n;
    EXPECT_TRUE(rep_lists() == lists[n]) << "after taking back ply " << n + 1;
  }
}

TEST_F(GameTest, RepetitionThroughTheStartPositionAfterATakeBack) {
  moves({"Nf3", "Nf6", "Ng1", "Ng8", "e4"});
  shell::take_back_move(shell::the_game);
  moves({"Nf3", "Nf6", "Ng1", "Ng8"});
  EXPECT_EQ(shell::count_repetitions(), 3);
  const std::string out = testing_support::capture_stdout([] { EXPECT_EQ(shell::announce_draw(), 1); });
  EXPECT_EQ(out, "1/2-1/2 {Draw by repetition}\n");
}

TEST_F(GameTest, ThreefoldIsAnnouncedOnlyAtTheThirdOccurrence) {
  // The start position comes back after plies 4, 8 and 12; the knights' other squares
  // are new each time, so only ply 8 completes a threefold repetition.
  const char* line[] = {"Nf3", "Nf6", "Ng1", "Ng8", "Nf3", "Nf6", "Ng1", "Ng8", "Nc3", "Nc6", "Nb1", "Nb8"};
  for (int i = 0; i < 12; ++i) {
    move(line[i]);
    const std::string out = testing_support::capture_stdout([] { shell::announce_draw(); });
    EXPECT_EQ(out, i == 7 ? "1/2-1/2 {Draw by repetition}\n" : "") << "ply " << i + 1;
  }
  EXPECT_EQ(shell::count_repetitions(), 4);
}

TEST_F(GameTest, FiftyMoveRuleComesFirst) {
  board::ply_states[0].plies_since_conversion = 99;
  EXPECT_EQ(testing_support::capture_stdout([] { shell::announce_draw(); }), "");
  board::ply_states[0].plies_since_conversion = 100;
  EXPECT_EQ(testing_support::capture_stdout([] { shell::announce_draw(); }), "1/2-1/2 {Draw by fifty-move rule}\n");
}

TEST_F(GameTest, TheConsoleKeepsItsDrawText) {
  frame::settings.flags &= ~frame::FLAG_XBOARD;
  moves({"Nf3", "Nf6", "Ng1", "Ng8", "Nf3", "Nf6", "Ng1", "Ng8"});
  EXPECT_EQ(testing_support::capture_stdout([] { shell::announce_draw(); }), "Draw (0.5-0.5)\n");
  board::ply_states[0].plies_since_conversion = 100;
  EXPECT_EQ(testing_support::capture_stdout([] { shell::announce_draw(); }), "50 move rule\nDraw (0.5-0.5)\n");
  // No claim of dead material at the console: its text is as it always was.
  testing_support::setup("8/8/8/4k3/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(testing_support::capture_stdout([] { shell::announce_draw(); }), "");
}

TEST_F(GameTest, InsufficientMaterialIsClaimedAfterTheCapture) {
  struct Case {
    const char* fen;
    bool dead;
  } cases[] = {
      {"8/8/8/4k3/8/8/8/4K3 w - - 0 1", true},       // bare kings
      {"8/8/8/4k3/8/8/8/4KN2 w - - 0 1", true},      // a lone knight
      {"8/8/8/4k3/8/8/8/2B1K3 b - - 0 1", true},     // a lone bishop
      {"8/8/3b4/4k3/8/8/8/2B1K3 w - - 0 1", true},   // bishops on dark squares both
      {"8/8/2b5/4k3/8/8/8/2B1K3 w - - 0 1", false},  // bishops of opposite colours can mate
      {"8/8/8/4k3/8/8/8/3NKN2 w - - 0 1", false},    // two knights: a mate exists
      {"8/8/8/4k3/8/8/8/2N1K1n1 w - - 0 1", false},  // knight against knight
      {"8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", false},    // a pawn
      {"8/8/8/4k3/8/8/8/4K2R w - - 0 1", false},     // a rook
  };
  for (const Case& c : cases) {
    testing_support::setup(c.fen);
    EXPECT_EQ(shell::insufficient_material(), c.dead) << c.fen;
    const std::string out = testing_support::capture_stdout([] { shell::announce_draw(); });
    EXPECT_EQ(out, c.dead ? "1/2-1/2 {Draw by insufficient material}\n" : "") << c.fen;
  }
  // The claim comes with the capture, not again at every later move.
  testing_support::setup("8/8/8/4k3/8/8/8/4K3 w - - 0 1");
  board::ply_states[0].plies_since_conversion = 3;
  EXPECT_EQ(testing_support::capture_stdout([] { shell::announce_draw(); }), "");
}

TEST_F(GameTest, TakeBackStopsAtTheLastSetUp) {
  moves({"e4", "e5"});
  testing_support::setup("4k3/8/8/8/8/8/8/R3K3 w Q - 0 1");
  shell::mark_setup(shell::the_game);
  move("Ra8");
  const board::Key after = board::ply_states[0].hash_key;
  shell::take_back_move(shell::the_game);
  const board::Key set_up = board::ply_states[0].hash_key;
  EXPECT_NE(after, set_up);
  EXPECT_EQ(board::rep_white_top, 1) << "the set-up position is in the list again";
  ::testing::internal::CaptureStderr();
  shell::take_back_move(shell::the_game);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "can't go back further!\n");
  EXPECT_EQ(board::ply_states[0].hash_key, set_up);
  EXPECT_EQ(shell::the_game->count, 2);
}

TEST_F(GameTest, TakeBackOnAnEmptyRecord) {
  ::testing::internal::CaptureStderr();
  shell::take_back_move(shell::the_game);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "can't go back further!\n");
  EXPECT_EQ(shell::the_game->count, 0);
}

TEST_F(GameTest, RecordGrowsByEightyAndKeepsItsMoves) {
  const char* cycle[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
  for (int i = 0; i < 81; ++i) move(cycle[i % 4]);
  EXPECT_EQ(shell::the_game->count, 81);
  EXPECT_EQ(shell::the_game->capacity, 160);
  EXPECT_EQ(shell::the_game->entries[0].move.move, board::make_move_word(0x06, 0x25));
  EXPECT_EQ(shell::the_game->entries[80].move.move, board::make_move_word(0x06, 0x25));
  for (int i = 0; i < 81; ++i) shell::take_back_move(shell::the_game);
  EXPECT_EQ(board::ply_states[0].hash_key, board::compute_hash_key());
}

TEST_F(GameTest, TwoHundredReversiblePliesKeepTheRepetitionListsInBounds) {
  const char* cycle[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
  for (int i = 0; i < 200; ++i) move(cycle[i % 4]);
  EXPECT_EQ(board::ply_states[0].plies_since_conversion, 200);
  // 101 and 100 positions for lists of 88: the oldest went, the newest is on top.
  EXPECT_EQ(board::rep_white_top, board::REP_LIST_SIZE);
  EXPECT_EQ(board::rep_black_top, board::REP_LIST_SIZE);
  EXPECT_EQ(board::rep_list_white[board::REP_LIST_SIZE - 1], board::ply_states[0].hash_key);
  EXPECT_EQ(shell::count_repetitions(), board::REP_LIST_SIZE / 2);
  // Taking back rebuilds the lists from the whole record: the same bound holds.
  for (int i = 0; i < 11; ++i) shell::take_back_move(shell::the_game);
  EXPECT_EQ(board::rep_white_top, board::REP_LIST_SIZE);
  EXPECT_EQ(board::rep_black_top, board::REP_LIST_SIZE);
  EXPECT_EQ(board::rep_list_black[board::REP_LIST_SIZE - 1], board::ply_states[0].hash_key);
  // The search meets the fifty-move rule at once and stays inside the lists.
  frame::settings.flags &= ~frame::FLAG_POST;
  search::time_settings.start_time = int32_t(search::clock_cs());
  EXPECT_EQ(search::iterate(4, frame::STATE_THINKING, nullptr), 0);
  frame::search_state = frame::STATE_IDLE;
  EXPECT_EQ(board::ply, 0);
}

TEST_F(GameTest, EngineMoveLineForms) {
  move_entry m{};
  m.move = board::make_move_word(0x64, 0x74);
  m.promotion = board::KNIGHT;
  struct Case {
    unsigned flags;
    int protocol, colour;
    const char* line;
  } cases[] = {
      {0, 0, board::WHITE, "12. e7e8n\n"},
      {0, 0, board::BLACK, "12. ... e7e8n\n"},
      {frame::FLAG_XBOARD, 0, board::WHITE, "move e7e8n\n"},
      {frame::FLAG_XBOARD, 1, board::BLACK, "move e7e8n\n"},
      {frame::FLAG_XBOARD, 2, board::WHITE, "move e7e8n\n"},
      {0, 3, board::BLACK, "move e7e8n\n"},
  };
  for (const Case& c : cases) {
    frame::settings.flags = (frame::settings.flags & ~frame::FLAG_XBOARD) | c.flags;
    shell::protocol_version = c.protocol;
    EXPECT_EQ(testing_support::capture_stdout([&] { shell::print_computer_move(stdout, 12, c.colour, m); }), c.line);
  }
  shell::protocol_version = 0;
}

TEST_F(GameTest, MoveNumbersFollowTheSetUp) {
  EXPECT_EQ(shell::move_number(), 1);
  moves({"e4"});
  EXPECT_EQ(shell::move_number(), 1) << "Black's first move is still move 1";
  moves({"e5"});
  EXPECT_EQ(shell::move_number(), 2);
  // A set-up with Black to move at move 12 (the record keeps the moves before it).
  testing_support::setup("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 2 12");
  shell::mark_setup(shell::the_game);
  EXPECT_EQ(shell::move_number(), 12);
  moves({"Nf6"});
  EXPECT_EQ(shell::move_number(), 13);
  moves({"Nc3"});
  EXPECT_EQ(shell::move_number(), 13);
  // An EPD line without move numbers starts at move 1.
  testing_support::setup("8/8/8/4k3/8/8/8/4K3 w - -");
  shell::mark_setup(shell::the_game);
  EXPECT_EQ(shell::move_number(), 1);
}

// A table hit at the root returns without a move, and the pv holds the last search's line: the
// engine in check with one legal move must play it, not take the old move for a stalemate.
TEST_F(GameTest, TheEnginePlaysAMoveOfThisPositionAfterTableHitsAtTheRoot) {
  testing_support::setup("6k1/8/8/8/8/8/6PP/3r2K1 w - - 0 1");  // only Kf2
  shell::mark_setup(shell::the_game);
  frame::settings.flags &= ~(frame::FLAG_BOOK | frame::FLAG_POST);
  frame::settings.flags |= frame::FLAG_TRANSREF;
  frame::settings.max_depth = 3;
  search::clear_ttable();
  search::tt_store(board::ply_states[0].hash_key, board::make_move_word(0x06, 0x15), 1000, 50, search::LOWER_BOUND);
  search::pv[0][0] = move_entry{};
  search::pv[0][0].move = board::make_move_word(0x00, 0x70);  // a1a8, from another position
  search::pv[0][1] = move_entry{};
  const std::string out = testing_support::capture_stdout([] { shell::computer_move(0); });
  EXPECT_EQ(out, "move g1f2\n");
  ASSERT_EQ(shell::the_game->count, 1);
  EXPECT_EQ(shell::the_game->entries[0].move.move, board::make_move_word(0x06, 0x15));
}

TEST_F(GameTest, ListShowsEveryEntry) {
  moves({"e4", "d5", "exd5"});
  const std::string out = testing_support::capture_stdout([] { shell::list_game(); });
  EXPECT_EQ(out.rfind("1.e2e4  [mat: wpi ", 0), 0u) << out;
  EXPECT_NE(out.find("\n2.d7d5  [mat: "), std::string::npos);
  EXPECT_NE(out.find("\n2.e4d5  [mat: "), std::string::npos);
  EXPECT_NE(out.find(" wpa 800 "), std::string::npos);
  EXPECT_NE(out.find("ep:53 ext: 0 rev:0 "), std::string::npos) << "d6 is the en-passant square before exd5";
  EXPECT_NE(out.find("jde: "), std::string::npos) << "the capture names its slot";
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3);
  EXPECT_EQ(out.substr(out.size() - 9), "] rev: 0\n");
}

}  // namespace

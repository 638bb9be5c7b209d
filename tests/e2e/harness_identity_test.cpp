// The exchange values and evaluations of a thousand positions from real games, compared with
// those recorded in tests/e2e/data: a change that should only make the engine faster must
// leave every one of them as it was. The positions were made by tools/epd-from-games.py from
// data/openings.pgn; MORVELIN_RECORD_IDENTITY=1 records the figures anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/engine_process.h"

using testing_support::SuiteRun;

namespace {

const std::string DATA = std::string(MORVELIN_SOURCE_DIR) + "/tests/e2e/data/";

std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream f(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(f, line);) lines.push_back(line);
  return lines;
}

// One line per position: its captures and promotions in generated order with their exchange
// values, then the evaluation's total.
std::vector<std::string> digest(const std::string& see_out, const std::string& eval_out) {
  static const std::regex exchange(R"(^([a-h][1-8][a-h][1-8][qrbn]?) +see score: (-?\d+)$)");
  static const std::regex total(R"(^total score: (-?\d+\.\d\d)$)");
  std::vector<std::string> lines;
  std::istringstream see(see_out), eval(eval_out);
  std::string line, current;
  std::smatch m;
  while (std::getline(see, line)) {
    if (std::regex_match(line, m, exchange)) {
      current.append(m[1].str()).append(":").append(m[2].str()).append(" ");
    } else if (line.rfind("Total ", 0) == 0 && line.find("moves generated") != std::string::npos) {
      lines.push_back(current + "|");
      current.clear();
    }
  }
  size_t n = 0;
  while (std::getline(eval, line))
    if (std::regex_match(line, m, total) && n < lines.size()) lines[n++].append(" ").append(m[1].str());
  return lines;
}

TEST(HarnessIdentity, ExchangeValuesAndEvaluationsOfGamePositionsStandAsRecorded) {
  const std::vector<std::string> positions = read_lines(DATA + "game_positions.epd");
  ASSERT_EQ(positions.size(), 1000u);
  // No main table: a set-up would clear it for each position, which only costs time here.
  SuiteRun see(positions, {"-t", "see", "-x", "--transref", "0"});
  SuiteRun eval(positions, {"-t", "eval", "-x", "--transref", "0"});
  ASSERT_EQ(see.status, 0) << see.engine->err();
  ASSERT_EQ(eval.status, 0) << eval.engine->err();
  const std::vector<std::string> got = digest(see.out(), eval.out());
  ASSERT_EQ(got.size(), positions.size());
  if (std::getenv("MORVELIN_RECORD_IDENTITY")) {
    // Recording anew, after a change meant to alter what the engine says.
    std::ofstream f(DATA + "game_positions.expected");
    for (const std::string& line : got) f << line << "\n";
    GTEST_SKIP() << "recorded " << got.size() << " lines";
  }
  const std::vector<std::string> want = read_lines(DATA + "game_positions.expected");
  ASSERT_EQ(want.size(), positions.size());
  int shown = 0;
  for (size_t i = 0; i < want.size() && shown < 5; ++i)
    if (got[i] != want[i]) {
      ADD_FAILURE() << positions[i] << "\n  recorded: " << want[i] << "\n  now:      " << got[i];
      ++shown;
    }
}

}  // namespace

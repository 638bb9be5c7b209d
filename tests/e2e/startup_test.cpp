// Start-up of the binary: banner, build lines, log, and a log that cannot be written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/engine_process.h"

using testing_support::EngineProcess;
using testing_support::has;

namespace {

// Runs a program as another user (util-linux).
constexpr const char* SETPRIV = "/usr/bin/setpriv";

TEST(Startup, BannerBuildLinesAndLog) {
  EngineProcess engine;
  EXPECT_NE(engine.expect("Morvelin 3.04.pl7 revision 2 QX, chess playing program.\n\n"), "");
  EXPECT_NE(engine.expect(" system.\n"), "");
  EXPECT_NE(engine.out().find("Last compiled "), std::string::npos);
  EXPECT_NE(engine.out().find("Linux"), std::string::npos);
  engine.send("quit");
  EXPECT_EQ(engine.wait_exit(), 0);
  const std::string log = engine.read_file("morv.log");
  EXPECT_NE(log.find("M2: "), std::string::npos);
  EXPECT_NE(log.find("transref: ttsize 5242880 bytes (0x00040000 entries of size 20), sizemask 0003ffff"),
            std::string::npos);
  EXPECT_NE(log.find("Pawn table: 196608 bytes"), std::string::npos);
}

// A log that cannot be opened (a read-only working folder, or morv.log a folder) or one whose
// every write fails (a full disk): reported once, whatever the number of messages, and the engine
// plays on without it.
TEST(Startup, AnUnwritableLogIsReportedOnce) {
  const std::pair<const char*, const char*> cases[] = {
      {"read-only folder", "Could not open log file morv.log: Permission denied\n"},
      {"folder", "Could not open log file morv.log: Is a directory\n"},
      {"full disk", "Error writing log message: No space left on device\n"},
  };
  for (const auto& [what, report] : cases) {
    const std::string dir = testing_support::make_temp_dir();
    std::vector<std::string> args;
    std::string binary;
    if (std::string(what) == "read-only folder") {
      ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
      // Root may write anywhere: the engine then runs as nobody, where setpriv can make it so.
      if (geteuid() == 0) {
        if (access(SETPRIV, X_OK) != 0) continue;
        args = {"--reuid=65534", "--regid=65534", "--clear-groups", MORVELIN_BINARY};
        binary = SETPRIV;
      }
    } else if (std::string(what) == "folder") {
      ASSERT_EQ(mkdir((dir + "/morv.log").c_str(), 0700), 0);
    } else {
      ASSERT_EQ(symlink("/dev/full", (dir + "/morv.log").c_str()), 0);
    }
    EngineProcess engine(args, dir, binary);
    for (const char* line : {"xboard", "new", "name Somebody", "depth 2", "e2e4", "ping 1"}) engine.send(line);
    for (int i = 0; i < 10; ++i) engine.send("frog");  // each refusal is logged as well
    engine.send("ping 2");
    const std::string out = engine.expect("pong 2\n", 30);
    EXPECT_NE(out, "") << what;
    EXPECT_TRUE(has(out, "move ")) << what << ": the engine plays on\n" << out;
    engine.send("quit");
    EXPECT_EQ(engine.wait_exit(), 0) << what;
    const std::string& err = engine.err();
    EXPECT_EQ(err.find(report), err.rfind(report)) << what << "\n" << err;
    EXPECT_TRUE(has(err, report)) << what << "\n" << err;
  }
}

}  // namespace

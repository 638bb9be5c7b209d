// Start-up of the binary: banner, build lines, log.
#include <gtest/gtest.h>

#include "support/engine_process.h"

using testing_support::EngineProcess;

namespace {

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

}  // namespace

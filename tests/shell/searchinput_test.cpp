// Input while searching: the pending-input count of standard input against the lines the
// handlers take from it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "frame/frame.h"
#include "shell/shell.h"
#include "support/test_support.h"

namespace {

// Standard input is a pipe for the length of a test, unbuffered as main() makes it.
class PipedInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(fds_), 0);
    saved_ = dup(0);
    ASSERT_EQ(dup2(fds_[0], 0), 0);
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    std::clearerr(stdin);
    shell::input_pending = 0;
    frame::search_state = frame::STATE_THINKING;
  }
  void TearDown() override {
    dup2(saved_, 0);
    close(saved_);
    close(fds_[0]);
    close(fds_[1]);
    std::clearerr(stdin);
    shell::input_pending = 0;
    frame::search_state = frame::STATE_IDLE;
    frame::stop_search = 0;
  }
  void type(const char* bytes, size_t size) { ASSERT_EQ(write(fds_[1], bytes, size), ssize_t(size)); }
  int fds_[2] = {-1, -1};
  int saved_ = -1;
};

TEST_F(PipedInput, LinesWithNulBytesLeaveNoPhantomInput) {
  // A front end's line with NUL bytes in it, then an ordinary one: 10 and 7 bytes.
  const char text[] = "post\0junk\nnopost\n";
  type(text, sizeof text - 1);
  EXPECT_EQ(shell::check_input(), 17);
  shell::handle_search_input();
  EXPECT_EQ(shell::input_pending, 7) << "the whole first line was read, not only up to its NUL";
  EXPECT_TRUE(frame::flag(frame::FLAG_POST));
  shell::handle_search_input();
  EXPECT_FALSE(frame::flag(frame::FLAG_POST));
  // Nothing waits now: a poll that believed otherwise would block the search in its read.
  EXPECT_EQ(shell::input_pending, 0);
  EXPECT_EQ(shell::check_input(), 0);
  frame::settings.flags |= frame::FLAG_POST;
}

}  // namespace

// Options and test harness: the command line, EPD test suites and benchmarks.
#pragma once

#include <cstdint>

namespace harness {

int read_options(int argc, char** argv);
void print_usage(const char* program_name);

constexpr int BENCH_POSITIONS = 6;
extern const char* const bench_positions[BENCH_POSITIONS];  // the benchmark's positions, EPD lines
extern uint32_t total_plies;      // iterations completed over the run, as iterate reports them
extern uint32_t total_knodes;     // nodes searched over the run, in thousands
extern uint64_t total_nodes;      // nodes searched over the run: a signature of the search
extern uint32_t total_positions;  // positions or counted items of the last suite run
extern uint32_t unusable_lines;   // lines of the last suite run that held no usable position
void clear_test_totals();

// The exit status of a test run that went through its file but met lines it could not use.
constexpr int EXIT_UNUSABLE_LINES = 3;
// The run chosen by settings.test_mode; its exit status (0, or EXIT_UNUSABLE_LINES).
int run_tests();
double run_test_suite();
// The speed benchmark over the six bench positions.
void run_benchmark();
// The "bench" command runs the benchmark in play, where the end of the input ends the run: the
// benchmark stops at once and reports what it has. A run from the command line searches on.
extern bool bench_in_play;      // set by the "bench" command around run_benchmark
extern bool bench_input_ended;  // the input ended during the benchmark in play: it stops now
void full_tree_count(int depth, int first);
int see_test();

}  // namespace harness

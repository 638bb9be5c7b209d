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
void clear_test_totals();

int run_tests();
double run_test_suite();
// The speed benchmark over the six bench positions.
void run_benchmark();
void full_tree_count(int depth, int first);
int see_test();

}  // namespace harness

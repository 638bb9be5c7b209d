// Options and test harness: the command line, EPD test suites and benchmarks.
#pragma once

#include <cstdint>

namespace harness {

int read_options(int argc, char** argv);
void print_usage(const char* program_name);

extern const char* const bench_positions[6];
extern uint32_t total_plies;
extern uint32_t total_knodes;
extern uint64_t total_nodes;
extern uint32_t total_positions;
void clear_test_totals();

int run_tests();
double run_test_suite();
// The speed benchmark over the six bench positions.
void run_benchmark();
void full_tree_count(int depth, int first);
int see_test();

}  // namespace harness

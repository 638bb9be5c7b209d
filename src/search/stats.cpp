// The per-search statistics block.
#include <cstring>

#include "search/search.h"

namespace search {

SearchStats search_stats;  // counters of the running search and the EPD operands of the position

void clear_search_stats() { std::memset(&search_stats, 0, sizeof search_stats); }

}  // namespace search

// The book administration: building, switching and tuning the opening book.
#include <cstdio>

#include "book/book.h"

namespace book {

void book_up(FILE*) {}

}  // namespace book

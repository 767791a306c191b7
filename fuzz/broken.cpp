/*
 * Reports a failed check on stderr, then aborts without returning.
 */
#include <cstdio>
#include <cstdlib>

#include "fuzz/targets.h"

namespace fuzz {

void broken(const char* what) {
  std::fprintf(stderr, "fuzz target broken: %s\n", what);
  std::abort();
}

}  // namespace fuzz

// The Dhrystone benchmark on the host itself, to compare with the PC and the coprocessor.
#include <cstdio>
#include <ctime>

#include "bench/dhry.h"

int main() {
  const dhry_env env{[](void*) { return static_cast<long>(std::time(nullptr)); },
                     [](void*, const char* s) { std::fputs(s, stdout); }, nullptr};
  dhry_run(&env);
  return 0;
}

#pragma once
// What a fuzz target asserts: a property that fails ends the run as a crash,
// which libFuzzer reports with the input that broke it.

#include <cstdlib>

namespace racetime {

inline void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace racetime

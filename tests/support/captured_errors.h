#pragma once
// Standard error kept as a text while a test looks at what a run says.

#include <iostream>
#include <sstream>

namespace racetime {

// Standard error as a string while it lives.
struct CapturedErrors {
  CapturedErrors() : old(std::cerr.rdbuf(text.rdbuf())) {}
  ~CapturedErrors() { std::cerr.rdbuf(old); }
  std::stringstream text;
  std::streambuf* old;
};

}  // namespace racetime

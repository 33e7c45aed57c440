#pragma once
// Readable names for the cases of parameterised tests.

#include <cctype>
#include <string>
#include <string_view>

namespace racetime {

// A case's description as a test name: letters and digits kept, every other
// character "_".
inline std::string caseName(std::string_view description) {
  std::string name;
  for (const char c : description) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// For INSTANTIATE_TEST_SUITE_P: each case named by its `what`.
struct CaseNamedByWhat {
  template <class Info>
  std::string operator()(const Info& info) const {
    return caseName(info.param.what);
  }
};

// For INSTANTIATE_TEST_SUITE_P: each case named by its `name`.
struct CaseNamedByName {
  template <class Info>
  std::string operator()(const Info& info) const {
    return caseName(info.param.name);
  }
};

}  // namespace racetime

#include "system/standard_error.h"

#include <iostream>

namespace racetime {

void sayOnStandardError(std::string_view text) { std::cerr << "racetime: " << text << std::endl; }

}  // namespace racetime

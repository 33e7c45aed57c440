#pragma once
// The program's own lines on standard error, where a message outlives the
// screen: "racetime: " and the text.

#include <string_view>

namespace racetime {

void sayOnStandardError(std::string_view text);

}  // namespace racetime

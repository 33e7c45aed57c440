// systemReason (system/files/file_errors.h): the C library's own words.
#include <cstring>
#include <string>

#include "system/files/file_errors.h"

namespace racetime {

std::string systemReason(int errnoValue) {
  std::string reason = std::strerror(errnoValue);
  if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z') reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
  return reason;
}

}  // namespace racetime

// racetime on a web page: the program over the browser platform.

#include <memory>
#include <string>

#include "app/main_flow.h"
#include "model/car_file.h"
#include "platform/web/web_platform.h"

int main() {
  using namespace racetime;
  const auto platform = makeWebPlatform({std::string(kCarFileName), kCarRecordLength});
  // The page has no command line: its races keep the pace of one pass a tick.
  return runProgram(*platform, kNanosPerClockTick);
}

// racetime on a web page: the program over the browser platform.

#include <memory>
#include <string>

#include "app/main_flow.h"
#include "console/console.h"
#include "model/car_file.h"
#include "platform/web/web_platform.h"

int main() {
  using namespace racetime;
  const auto platform = makeWebPlatform({std::string(kCarFileName), kCarRecordLength});
  // The console holds the screen: on the heap, not the page's small stack.
  const auto console = std::make_unique<Console>(*platform);
  return runProgram(*console);
}

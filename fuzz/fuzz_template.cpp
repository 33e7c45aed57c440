// Arbitrary template texts and values: the template is set, then numbers and
// texts are formatted through it in an order the input chooses. The only
// failures allowed are the program's own errors (5 and 13); a result never
// passes the length of one formatted value.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "console/text/template.h"
#include "fuzz_check.h"
#include "system/runtime_error.h"

using namespace racetime;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  Template format;
  try {
    setTemplate(format, input.ConsumeRandomLengthString(300));
  } catch (const RuntimeError& error) {
    check(error.errorNumber == error::illegalFunctionCall);
    return 0;
  }
  check(format.text.size() <= kMaxTemplateLength);
  for (int value = 0; value < 16 && input.remaining_bytes() > 0; ++value) {
    try {
      std::string out;
      if (input.ConsumeBool()) {
        double number;
        switch (input.ConsumeIntegralInRange(0, 2)) {
          case 0: number = input.ConsumeFloatingPoint<double>(); break;
          case 1: number = input.ConsumeFloatingPoint<float>(); break;
          default: number = input.ConsumeIntegralInRange(-100000, 100000) / 100.0; break;
        }
        out = formatNumber(format, number);
      } else {
        out = formatText(format, input.ConsumeRandomLengthString(300));
      }
      check(out.size() <= kMaxFormattedLength);
      check(format.position <= format.text.size());
    } catch (const RuntimeError& error) {
      check(error.errorNumber == error::illegalFunctionCall || error.errorNumber == error::typeMismatch);
    }
  }
  return 0;
}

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
  // A value that meets a field of the other kind (error 13) leaves the
  // template as it was, so a further value of the same kind meets the same
  // error until a value of the other kind has gone through: such values are
  // read from the input but not tried.
  bool numberRefused = false;
  bool textRefused = false;
  for (int value = 0; value < 16 && input.remaining_bytes() > 0; ++value) {
    const bool isNumber = input.ConsumeBool();
    double number = 0;
    std::string text;
    if (isNumber) {
      switch (input.ConsumeIntegralInRange(0, 2)) {
        case 0: number = input.ConsumeFloatingPoint<double>(); break;
        case 1: number = input.ConsumeFloatingPoint<float>(); break;
        default: number = input.ConsumeIntegralInRange(-100000, 100000) / 100.0; break;
      }
    } else {
      text = input.ConsumeRandomLengthString(300);
    }
    if (isNumber ? numberRefused : textRefused) continue;
    try {
      const std::string out = isNumber ? formatNumber(format, number) : formatText(format, text);
      check(out.size() <= kMaxFormattedLength);
      check(format.position <= format.text.size());
      numberRefused = textRefused = false;
    } catch (const RuntimeError& error) {
      check(error.errorNumber == error::illegalFunctionCall || error.errorNumber == error::typeMismatch);
      // Error 5 comes from a template without fields or from a malformed
      // "\" field where the values start, which the error leaves as it was:
      // every further value would meet the same error.
      if (error.errorNumber == error::illegalFunctionCall) return 0;
      (isNumber ? numberRefused : textRefused) = true;
    }
  }
  return 0;
}

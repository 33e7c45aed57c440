#pragma once
// Standard error sent nowhere for a while: sound libraries under SDL (ALSA)
// write their own complaints there when there is no sound card, and the
// program says it in one line instead.

namespace racetime {

class QuietStandardError {
 public:
  QuietStandardError();
  ~QuietStandardError();
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

}  // namespace racetime

#include "system/process/broken_pipes.h"

#include <csignal>

#include <poll.h>

namespace racetime {

void ignoreBrokenPipes() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

bool readerGone(int descriptor) {
  // The system flags the writing end of a pipe with no reader as an error,
  // and a socket whose peer has shut down as hung up, whatever is asked.
  pollfd look{descriptor, 0, 0};
  return ::poll(&look, 1, 0) == 1 && (look.revents & (POLLERR | POLLHUP)) != 0;
}

}  // namespace racetime

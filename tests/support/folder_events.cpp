/*
 * Reads inotify events in batches into a queue and hands them out one at a time, oldest first.
 * Both ways of asking empty the queue before reading again; they differ only in that next() sleeps
 * in poll when nothing is there.
 */
#include "support/folder_events.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <stdexcept>

namespace racetime {

FolderEvents::FolderEvents(const std::filesystem::path& folder, std::uint32_t mask)
    : descriptor_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
  if (descriptor_ < 0 || ::inotify_add_watch(descriptor_, folder.c_str(), mask) < 0)
    throw std::runtime_error("inotify failed");
}

FolderEvents::~FolderEvents() { ::close(descriptor_); }

std::optional<FolderEvent> FolderEvents::next(int endDescriptor) {
  for (;;) {
    if (!pending_.empty()) {
      FolderEvent event = pending_.front();
      pending_.pop_front();
      return event;
    }
    readReported();
    if (!pending_.empty()) continue;
    pollfd waits[2] = {{descriptor_, POLLIN, 0}, {endDescriptor, POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0) continue;
    // If events and the child's end are both ready, the loop goes round to read the events first.
    if (waits[1].revents && !(waits[0].revents & POLLIN)) return std::nullopt;
  }
}

std::optional<FolderEvent> FolderEvents::take() {
  if (pending_.empty()) readReported();
  if (pending_.empty()) return std::nullopt;
  FolderEvent event = pending_.front();
  pending_.pop_front();
  return event;
}

void FolderEvents::readReported() {
  alignas(inotify_event) char buffer[64 * 1024];
  // The descriptor does not block: with nothing to report, read gives -1 and the loop below is
  // skipped.
  const ssize_t got = ::read(descriptor_, buffer, sizeof buffer);
  for (ssize_t at = 0; at < got;) {
    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
    pending_.push_back({event->mask, event->len ? std::string(event->name) : std::string()});
    // len counts the name's padding too, so this lands on the next event's header.
    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
  }
}

}  // namespace racetime

#pragma once
// What happens in a folder, as the system reports it (inotify): files made,
// written, renamed into it. A test waits on these for the moments of a child
// process's work, instead of guessing them with sleeps.

#include <sys/inotify.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>

namespace racetime {

struct FolderEvent {
  std::uint32_t mask = 0;  // IN_CREATE, IN_MODIFY, IN_MOVED_TO, ...
  std::string name;
};

// Files made, written and renamed into a folder.
constexpr std::uint32_t kFilesMadeWrittenRenamed = IN_CREATE | IN_MODIFY | IN_MOVED_TO;

class FolderEvents {
 public:
  // Watches `folder` for the events of `mask` (inotify's IN_ flags).
  explicit FolderEvents(const std::filesystem::path& folder, std::uint32_t mask = kFilesMadeWrittenRenamed);
  ~FolderEvents();
  FolderEvents(const FolderEvents&) = delete;
  FolderEvents& operator=(const FolderEvents&) = delete;

  // Blocks until the next event, or returns nothing once `endDescriptor` (a
  // child's, ChildProcess::endDescriptor) says the child has ended and no
  // event is left.
  std::optional<FolderEvent> next(int endDescriptor);

  // The next event reported so far, without waiting; nothing when there is
  // none yet.
  std::optional<FolderEvent> take();

 private:
  // Moves the events reported so far into pending_.
  void readReported();

  int descriptor_ = -1;
  std::deque<FolderEvent> pending_;
};

}  // namespace racetime

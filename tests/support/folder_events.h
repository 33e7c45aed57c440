#pragma once
// What happens in a folder, as the system reports it (inotify): files made,
// written, renamed into it. A test waits on these for the moments of a child
// process's work, instead of guessing them with sleeps.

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

class FolderEvents {
 public:
  // Watches `folder` for files made, written and renamed into it.
  explicit FolderEvents(const std::filesystem::path& folder);
  ~FolderEvents();
  FolderEvents(const FolderEvents&) = delete;
  FolderEvents& operator=(const FolderEvents&) = delete;

  // Blocks until the next event, or returns nothing once `endDescriptor` (a
  // child's, ChildProcess::endDescriptor) says the child has ended and no
  // event is left.
  std::optional<FolderEvent> next(int endDescriptor);

 private:
  int descriptor_ = -1;
  std::deque<FolderEvent> pending_;
};

}  // namespace racetime

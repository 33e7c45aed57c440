#pragma once
// Whether a file can be replaced as a whole: a new file made beside it and
// renamed over it needs the right to change its folder.

#include <filesystem>

namespace racetime {

// True when this program may make a file in the folder of `file` (symbolic
// links followed) and rename it over `file`: it may write and search the
// folder, and, where the folder is sticky (as /tmp is), it owns the file or
// the folder or is the superuser. The permission bits are read as the system
// reads them for this process (its effective ids, access lists included).
bool canReplaceInFolder(const std::filesystem::path& file);

// Makes a file in `folder` and removes it at once: whether files can be made
// there, which the permissions alone do not tell (the superuser, read-only
// mounts, access lists). Returns 0, or the errno of the failure.
int makeTrialFile(const std::filesystem::path& folder);

}  // namespace racetime

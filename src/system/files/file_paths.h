#pragma once
// Where a path leads once its symbolic links are followed: the file a writer
// replaces, or an open descriptor of this program that it writes through.

#include <filesystem>

namespace racetime {

struct LinkEnd {
  // The last path of the chain, which is no link; it need not exist.
  std::filesystem::path path;
  // At least 0 when the chain reached this program's own descriptor N
  // (/dev/stdout, /dev/fd/N, /proc/self/fd/N): the bytes go through it.
  int descriptor = -1;
};

// Follows the links of `path` one at a time. Throws RuntimeError naming
// `path`: 76 after 40 links; 75 for a link in a folder that everyone may write
// and only owners may delete from (as /tmp), owned neither by the user nor
// by the folder's owner (a link someone else planted there, which the
// system itself declines to follow). Never blocks.
LinkEnd followLinks(const std::filesystem::path& path);

// The path that `path` finally names once symbolic links are resolved, in a
// canonical form; the file itself need not exist. Never throws.
std::filesystem::path resolvedPath(const std::filesystem::path& path);

// Whether `a` and `b` name one file: the same device and inode when both
// exist, or the same path once symbolic links are resolved (a file that is
// not there yet). Never throws.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// The folder `path` is in; "." for a name alone.
inline std::filesystem::path folderOf(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

}  // namespace racetime

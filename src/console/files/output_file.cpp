/*
 * Writes an output through a stdio stream, either straight to an existing non-regular file or to a
 * temporary file that is renamed over the target at the end. Calls run open, write, complete; a
 * failure in one of them goes through failed(), which words the message and drops the output. The
 * path helpers tell whether two names lead to one file.
 */
#include "console/files/output_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/files/file_errors.h"
#include "console/files/file_replacement.h"
#include "console/runtime_error.h"

namespace racetime {

namespace {

constexpr int kMaxNameTries = 1000;

}  // namespace

std::filesystem::path resolvedPath(const std::filesystem::path& path) {
  std::filesystem::path resolved = path;
  try {
    resolved = resolveLinks(path);
  } catch (const RuntimeError&) {
    // A loop: the path as it is, which can then match nothing but itself.
  }
  // Errors are ignored because an empty result falls back to the resolved path below.
  std::error_code ignored;
  const std::filesystem::path canonical =
      std::filesystem::weakly_canonical(std::filesystem::absolute(resolved, ignored), ignored);
  return canonical.empty() ? resolved : canonical;
}

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat first {}, second {};
  // stat follows links, so two hard links to one inode also count as the same file.
  if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0)
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  return resolvedPath(a) == resolvedPath(b);
}

OutputFile::~OutputFile() { abandon(); }

void OutputFile::abandon() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool OutputFile::failed(std::string& error, int errnoValue) {
  // An errno of 0 is reported as EIO, so the message still gives a reason.
  error = path_.string() + ": " + systemReason(errnoValue != 0 ? errnoValue : EIO);
  abandon();
  return false;
}

bool OutputFile::open(const std::filesystem::path& path, std::string& error) {
  // Reusing the object drops an output that was not completed.
  abandon();
  path_ = path;
  struct stat status {};
  int descriptor = -1;
  // Opened by the system, which also follows the links of /proc/self/fd
  // (/dev/stdout to a pipe).
  if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    if (S_ISDIR(status.st_mode)) return failed(error, EISDIR);
    // O_NOCTTY keeps a terminal opened here from becoming the controlling one.
    descriptor = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return failed(error, errno);
  } else {
    target_ = path;
    const std::filesystem::path folder = target_.parent_path();
    // For shot.bmp and process 42 the first name is ".shot.bmp.42-1.tmp". It shares the target's
    // folder, so the rename stays within one directory.
    const std::string stem = "." + target_.filename().string() + "." + std::to_string(::getpid()) + "-";
    for (int tries = 1; descriptor < 0 && tries <= kMaxNameTries; ++tries) {
      temporary_ = folder / (stem + std::to_string(tries) + ".tmp");
      descriptor = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (descriptor < 0 && errno != EEXIST) {
        const int failure = errno;
        // This name was not created here; cleared so that abandon() does not unlink it.
        temporary_.clear();
        return failed(error, failure);
      }
    }
    if (descriptor < 0) {
      // Every name tried belongs to an existing file, which must not be unlinked.
      temporary_.clear();
      return failed(error, EEXIST);
    }
  }
  file_ = ::fdopen(descriptor, "w");
  if (!file_) {
    const int failure = errno;
    ::close(descriptor);
    return failed(error, failure);
  }
  return true;
}

bool OutputFile::write(std::string_view bytes, std::string& error) {
  if (!file_) return failed(error, EBADF);
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return failed(error, errno);
  return true;
}

bool OutputFile::complete(std::string& error) {
  if (!file_) return failed(error, EBADF);
  std::FILE* file = file_;
  // Cleared first, since fclose ends the stream even when it fails and abandon() must not close it
  // again.
  file_ = nullptr;
  const bool flushed = std::fflush(file) == 0;
  int failure = flushed ? 0 : errno;
  if (std::fclose(file) != 0 && failure == 0) failure = errno;
  // Renames only after flush and close both succeeded; the first failure is the one reported.
  if (failure == 0 && !temporary_.empty() && ::rename(temporary_.c_str(), target_.c_str()) != 0) failure = errno;
  if (failure != 0) return failed(error, failure);
  // The temporary name is gone after the rename, so the destructor has nothing to remove.
  temporary_.clear();
  return true;
}

bool writeOutputFile(const std::filesystem::path& path, std::string_view bytes, std::string& error) {
  OutputFile file;
  return file.open(path, error) && file.write(bytes, error) && file.complete(error);
}

}  // namespace racetime

// The lock a program holds while it reads, changes and writes a file back.

#include "system/files/file_lock.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>

#include "support/held_lock.h"
#include "support/test_folder.h"
#include "system/process/end_signals.h"
#include "system/runtime_error.h"

namespace racetime {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

class FileLockTest : public ::testing::Test {
 protected:
  void SetUp() override { writeFileBytes(file(), "cars"); }
  fs::path file() const { return folder.path / "CARS.REF"; }

  // Another try at the lock, as a second program would make it (flock locks
  // belong to an open file, so a second open in this process is one).
  LockOutcome tryAgain(const fs::path& path, int& busy) {
    FileLock other;
    return lockFile(
        path, other, [&] { ++busy; }, milliseconds(30));
  }

  TestFolder folder;
};

TEST_F(FileLockTest, IsExclusiveUntilReleased) {
  FileLock lock;
  ASSERT_EQ(lockFile(file(), lock, nullptr), LockOutcome::locked);
  EXPECT_GE(lock.descriptor, 0);
  int busy = 0;
  EXPECT_EQ(tryAgain(file(), busy), LockOutcome::timedOut);
  EXPECT_EQ(busy, 1) << "told once that it waits";
  releaseLock(lock);
  EXPECT_EQ(lock.descriptor, -1);
  EXPECT_EQ(tryAgain(file(), busy), LockOutcome::locked);
  EXPECT_EQ(busy, 1);
}

TEST_F(FileLockTest, ALinkLeadsToTheLockOfTheFileItNames) {
  fs::create_symlink(file(), folder.path / "link");
  FileLock lock;
  ASSERT_EQ(lockFile(folder.path / "link", lock, nullptr), LockOutcome::locked);
  int busy = 0;
  EXPECT_EQ(tryAgain(file(), busy), LockOutcome::timedOut);
}

// The holder puts a new file in the locked one's place while a writer waits:
// once let in, the writer finds the new file there and locks that one.
TEST_F(FileLockTest, AFilePutInThePlaceOfTheLockedOneIsLockedInstead) {
  FileLock old;
  ASSERT_EQ(lockFile(file(), old, nullptr), LockOutcome::locked);
  FileLock lock;
  bool replaced = false;
  const LockOutcome outcome = lockFile(file(), lock, [&] {
    writeFileBytes(folder.path / "new", "newer cars");
    fs::rename(folder.path / "new", file());
    replaced = true;
    releaseLock(old);
  });
  ASSERT_TRUE(replaced);
  ASSERT_EQ(outcome, LockOutcome::locked);
  struct stat held {};
  struct stat named {};
  ASSERT_EQ(::fstat(lock.descriptor, &held), 0);
  ASSERT_EQ(::stat(file().c_str(), &named), 0);
  EXPECT_EQ(held.st_ino, named.st_ino);
}

TEST_F(FileLockTest, NothingToLockWhereThereIsNoRegularFile) {
  ASSERT_EQ(::mkfifo((folder.path / "pipe").c_str(), 0600), 0);
  fs::create_directory(folder.path / "folder");
  writeFileBytes(folder.path / "plain", "");
  for (const char* name : {"missing", "missing/CARS.REF", "plain/CARS.REF", "folder", "pipe"}) {
    SCOPED_TRACE(name);
    FileLock lock;
    EXPECT_EQ(lockFile(folder.path / name, lock, nullptr), LockOutcome::noFile);
    EXPECT_EQ(lock.descriptor, -1);
  }
}

TEST_F(FileLockTest, AFileItsUserMayWriteButNotReadIsLockedToo) {
  ::chmod(file().c_str(), 0200);
  FileLock lock;
  EXPECT_EQ(lockFile(file(), lock, nullptr), LockOutcome::locked);
}

// A signal to end comes as the wait for the lock begins (raised by the
// program itself) or while it waits (sent by another process, once the child
// has said through a pipe that it waits): the wait ends at once with
// QuitRequest. In a process of its own, as catching signals is the whole
// process's.
TEST_F(FileLockTest, ASignalToEndEndsTheWait) {
  for (const bool sentWhileWaiting : {false, true}) {
    SCOPED_TRACE(sentWhileWaiting ? "sent while it waits" : "raised as it begins to wait");
    HeldLock holder(file());
    int waiting[2];
    ASSERT_EQ(::pipe(waiting), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      const EndSignalsCaught caught;
      FileLock lock;
      const auto busy = [&] {
        if (!sentWhileWaiting) ::raise(SIGTERM);
        const char byte = 1;
        (void)!::write(waiting[1], &byte, 1);
      };
      try {
        // The patience only bounds a failure of this test: far longer than
        // the signal takes.
        lockFile(file(), lock, busy, milliseconds(60'000));
      } catch (const QuitRequest& quit) {
        ::_exit(quit.exitStatus);
      }
      ::_exit(1);
    }
    char byte = 0;
    ASSERT_EQ(::read(waiting[0], &byte, 1), 1);
    if (sentWhileWaiting) ::kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    ::close(waiting[0]);
    ::close(waiting[1]);
  }
}

}  // namespace
}  // namespace racetime

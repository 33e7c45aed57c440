// The wait for a file's lock on a thread of its own (the window waits so for
// the car file's lock while it lives on). `make tsan` runs these under
// ThreadSanitizer too.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>

#include "support/held_lock.h"
#include "support/test_folder.h"
#include "system/files/lock_on_thread.h"

namespace racetime {
namespace {

// What the waiting thread tells: that its wait is over.
struct Told {
  void tell() {
    const std::lock_guard lock(mutex);
    told = true;
    changed.notify_all();
  }
  void waitForIt() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return told; });
  }
  std::mutex mutex;
  std::condition_variable changed;
  bool told = false;
};

class LockOnThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFileBytes(file(), "cars");
    descriptor = ::open(file().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
  }
  void TearDown() override { ::close(descriptor); }
  std::filesystem::path file() const { return folder.path / "CARS.REF"; }
  // Whether another program could take the lock now.
  bool lockFree() const {
    const int other = ::open(file().c_str(), O_RDONLY | O_CLOEXEC);
    const bool free = ::flock(other, LOCK_EX | LOCK_NB) == 0;
    ::close(other);
    return free;
  }

  TestFolder folder;
  int descriptor = -1;
};

TEST_F(LockOnThreadTest, TakesTheLockOnceTheHolderLetsGoAndSaysSo) {
  std::optional<HeldLock> holder(file());
  Told told;
  const LockOnThread wait(descriptor, [&] { told.tell(); });
  EXPECT_FALSE(wait.finished()) << "the lock is held";
  holder.reset();
  told.waitForIt();
  EXPECT_TRUE(wait.finished());
  EXPECT_EQ(wait.failure(), 0);
  EXPECT_FALSE(lockFree()) << "the descriptor holds the lock";
}

TEST_F(LockOnThreadTest, AFreeLockIsTakenAtOnce) {
  Told told;
  const LockOnThread wait(descriptor, [&] { told.tell(); });
  told.waitForIt();
  EXPECT_EQ(wait.failure(), 0);
  EXPECT_FALSE(lockFree());
}

// Given up while the holder keeps the lock (the window closed meanwhile):
// the thread's blocked wait is interrupted and joined, and nothing is locked.
TEST_F(LockOnThreadTest, GivenUpWhileTheLockIsHeldEndsAtOnceWithoutIt) {
  HeldLock holder(file());
  bool told = false;
  {
    const LockOnThread wait(descriptor, [&] { told = true; });
  }
  EXPECT_TRUE(told) << "the thread said it ended";
  holder.release();
  EXPECT_TRUE(lockFree()) << "the given-up wait took nothing";
}

}  // namespace
}  // namespace racetime

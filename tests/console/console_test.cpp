/*
 * Checks through a counting platform that creating a record file through the console's files is
 * reported to that platform once, and that closing it without a write reports nothing more.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless_platform.h"
#include "support/test_folder.h"
#include "system/files/record_file.h"

namespace racetime {
namespace {

// A platform that counts the times it is told that files changed.
struct CountingPlatform : HeadlessPlatform {
  CountingPlatform() : HeadlessPlatform(HeadlessOptions{}) {}
  void filesChanged() override { ++told; }
  int told = 0;
};

TEST(Console, TellsItsPlatformWhenItsFilesChanged) {
  TestFolder folder;
  CountingPlatform platform;
  Console console{platform};
  console.files.folder = folder.path;
  // The folder is new, so this open has to create the file, and the creation alone accounts for
  // the one report.
  openRandomFile(console.files, 1, "CARS.REF", 116, std::string(116, 'x'));
  EXPECT_EQ(platform.told, 1) << "a file created";
  closeAllFiles(console.files);
  EXPECT_EQ(platform.told, 1) << "only read";
}

}  // namespace
}  // namespace racetime

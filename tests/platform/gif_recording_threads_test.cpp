// The recording's writer thread under ThreadSanitizer: pictures queued faster
// than they are written, the end, and a write failure met by the thread.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/gif_recording.h"

namespace racetime {
namespace {

Screen barScreen(int length) {
  Screen screen;
  for (int x = 0; x < length % kScreenWidth; ++x) screen.set(x, 100, 10);
  screen.set(0, 0, length % 16);
  return screen;
}

TEST(GifRecordingThreads, PicturesFasterThanTheWriterEndInACompleteFile) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("racetime-gif-threads-" + std::to_string(::getpid()) + ".gif");
  std::string error;
  auto recording = GifRecording::start(path, 3, GifWriting::inBackground, error);
  ASSERT_TRUE(recording) << error;
  for (int i = 0; i < 500; ++i) ASSERT_TRUE(recording->present(barScreen(i + 1), i * kNanosPerMilli, error));
  EXPECT_TRUE(recording->finish(kNanosPerSecond, error)) << error;
  EXPECT_GT(std::filesystem::file_size(path), 0u);
  std::filesystem::remove(path);
}

TEST(GifRecordingThreads, AFailureInTheWriterEndsTheRecording) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::string error;
  auto recording = GifRecording::start("/dev/full", 0, GifWriting::inBackground, error);
  ASSERT_TRUE(recording) << error;
  bool refused = false;
  for (int i = 0; i < 2000 && !refused; ++i) {
    Screen screen;
    screen.pixels.fill(static_cast<std::uint8_t>(i % 16));
    refused = !recording->present(screen, i * 50 * kNanosPerMilli, error);
  }
  // The failure is met by a later present or by the end.
  const bool finished = recording->finish(200 * kNanosPerSecond, error);
  EXPECT_TRUE(refused || !finished);
}

}  // namespace
}  // namespace racetime

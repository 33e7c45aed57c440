/*
 * Checks the window's settings file from end to end: where it lies, how its text is parsed and
 * written, and how it is read from and kept on disk. Parsing and reading return settings in any
 * event and put what they could not use into a list of problems, so the tests compare both
 * results. The disk tests work in a TestFolder with real files, and go through keepWindowSettings
 * and readWindowSettings in turn to show that what is kept comes back.
 */
#include "platform/window_settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "support/test_folder.h"

namespace racetime {
namespace {

TEST(WindowSettingsFile, InTheUsersConfigFolder) {
  // The first argument is the base folder for settings and wins if it is absolute; otherwise
  // ".config" under the second, the home folder, is used.
  EXPECT_EQ(windowSettingsFile("/xdg", "/home/u"), "/xdg/racetime/window.conf");
  EXPECT_EQ(windowSettingsFile(nullptr, "/home/u"), "/home/u/.config/racetime/window.conf");
  EXPECT_EQ(windowSettingsFile("", "/home/u"), "/home/u/.config/racetime/window.conf");
  EXPECT_EQ(windowSettingsFile("relative", "/home/u"), "/home/u/.config/racetime/window.conf")
      << "a relative base is not valid";
  // With no absolute path in either argument, none is made up from the working directory.
  EXPECT_EQ(windowSettingsFile(nullptr, nullptr), "");
  EXPECT_EQ(windowSettingsFile(nullptr, "relative"), "");
}

// The members stand in the order size, fullscreen, mute, picture, and {} is one the text does not
// set. The cases also fix that both size limits are themselves allowed, that blanks, tabs and a
// "\r" around a value are dropped, that the last line needs no "\n", and that the later of two
// picture lines wins.
TEST(ParseWindowSettings, EachSettingAndItsValues) {
  struct Case {
    const char* text;
    WindowSettings settings;
  } cases[] = {
      {"", {}},
      {"size = 1000x750\n", {PixelSize{1000, 750}, {}, {}, {}}},
      {"size=640x480", {PixelSize{640, 480}, {}, {}, {}}},
      {"  size\t=  7680x4320  \r\n", {PixelSize{7680, 4320}, {}, {}, {}}},
      {"fullscreen = yes\nmute = no\n", {{}, true, false, {}}},
      {"fullscreen = true\nmute = on\n", {{}, true, true, {}}},
      {"fullscreen = off\nmute = false\n", {{}, false, false, {}}},
      {"picture = sharp", {{}, {}, {}, PictureMode::sharp}},
      {"picture = scanlines\npicture = smooth\n", {{}, {}, {}, PictureMode::smooth}},
      {"# a comment\n\n   # another = one\nmute = yes\n", {{}, {}, true, {}}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> problems;
    EXPECT_EQ(parseWindowSettings(c.text, problems), c.settings) << c.text;
    EXPECT_TRUE(problems.empty()) << c.text << ": " << (problems.empty() ? "" : problems.front());
  }
}

TEST(ParseWindowSettings, ABadLineIsOneMessageAndItsSettingKeepsItsDefault) {
  struct Case {
    const char* text;
    const char* problem;
  } cases[] = {
      {"size = 10x10", "line 1: size: expected WxH from 640x480 to 7680x4320, got \"10x10\"; the line is ignored"},
      {"size = 7681x4320",
       "line 1: size: expected WxH from 640x480 to 7680x4320, got \"7681x4320\"; the line is ignored"},
      {"size = 1000 x 750",
       "line 1: size: expected WxH from 640x480 to 7680x4320, got \"1000 x 750\"; the line is ignored"},
      {"size = -800x600",
       "line 1: size: expected WxH from 640x480 to 7680x4320, got \"-800x600\"; the line is ignored"},
      {"size =", "line 1: size: expected WxH from 640x480 to 7680x4320, got \"\"; the line is ignored"},
      {"mute = maybe", "line 1: mute: expected yes or no, got \"maybe\"; the line is ignored"},
      {"fullscreen = YES", "line 1: fullscreen: expected yes or no, got \"YES\"; the line is ignored"},
      {"picture = crt", "line 1: picture: expected smooth, sharp or scanlines, got \"crt\"; the line is ignored"},
      {"volume = 11",
       "line 1: no setting \"volume\" (there are size, fullscreen, mute and picture); the line is ignored"},
      {"\n\nfullscreen", "line 3: expected \"key = value\", got \"fullscreen\"; the line is ignored"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> problems;
    EXPECT_EQ(parseWindowSettings(c.text, problems), WindowSettings{}) << c.text;
    EXPECT_EQ(problems, std::vector<std::string>{c.problem}) << c.text;
  }
  // The good lines around a bad one still count.
  std::vector<std::string> problems;
  const WindowSettings settings = parseWindowSettings("mute = yes\nsize = big\npicture = sharp\n", problems);
  EXPECT_EQ(settings, (WindowSettings{{}, {}, true, PictureMode::sharp}));
  EXPECT_EQ(problems.size(), 1u);
}

// Settings written as text and parsed again must come out equal and without a problem, so the
// writer may use only spellings the parser takes.
TEST(WindowSettingsText, GivesBackWhatItHolds) {
  const WindowSettings cases[] = {
      {},
      {PixelSize{1000, 750}, false, true, PictureMode::scanlines},
      {{}, true, false, PictureMode::sharp},
  };
  for (const WindowSettings& settings : cases) {
    std::vector<std::string> problems;
    const std::string text = windowSettingsText(settings);
    EXPECT_EQ(parseWindowSettings(text, problems), settings) << text;
    EXPECT_TRUE(problems.empty()) << text;
  }
  // The round trip would also pass with "true" or "on"; this pins the spelling "yes". The "\n" in
  // front makes sure the setting starts its own line and is not part of a comment.
  EXPECT_NE(windowSettingsText({{}, true, {}, {}}).find("\nfullscreen = yes\n"), std::string::npos);
}

TEST(ReadWindowSettings, AMissingFileIsNoneAndSaysNothing) {
  TestFolder folder;
  std::vector<std::string> problems;
  // The folder is new and nothing has been written to it, so the file does not exist.
  EXPECT_EQ(readWindowSettings(folder.path / "window.conf", problems), WindowSettings{});
  EXPECT_TRUE(problems.empty());
}

TEST(ReadWindowSettings, AFileThatCannotBeSettingsIsOneMessageAndTheDefaults) {
  TestFolder folder;
  const std::filesystem::path fifo = folder.path / "fifo.conf";
  // Opening a FIFO for reading waits until something opens it for writing, so a reader that did
  // not look at the file's kind first would hang here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::filesystem::path long_ = folder.path / "long.conf";
  // 70 x 1024 = 71,680 bytes, above the 65,536 of 64 KiB. As one long comment line it would parse
  // without a problem, so only its length can bring the message. The unnamed stream closes at the
  // end of the statement, which puts the bytes on file before the read.
  std::ofstream(long_) << std::string(70 * 1024, '#');
  struct Case {
    std::filesystem::path file;
    std::string said;
  } cases[] = {
      {fifo, fifo.string() + ": not a regular file; the window's settings are its defaults"},
      {folder.path, folder.path.string() + ": not a regular file; the window's settings are its defaults"},
      {long_,
       long_.string() + ": longer than 64 KiB, which no settings file is; the window's settings are its defaults"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> problems;
    EXPECT_EQ(readWindowSettings(c.file, problems), WindowSettings{}) << c.file;
    EXPECT_EQ(problems, std::vector<std::string>{c.said});
  }
}

TEST(ReadWindowSettings, ProblemsNameTheFile) {
  TestFolder folder;
  const std::filesystem::path file = folder.path / "window.conf";
  std::ofstream(file) << "picture = sharp\nsize = huge\n";
  std::vector<std::string> problems;
  EXPECT_EQ(readWindowSettings(file, problems), (WindowSettings{{}, {}, {}, PictureMode::sharp}));
  EXPECT_EQ(problems, std::vector<std::string>{file.string() +
                                               ": line 2: size: expected WxH from 640x480 to 7680x4320, got \"huge\"; "
                                               "the line is ignored"});
}

TEST(KeepWindowSettings, MakesTheFolderAndWritesOnlyWhatChanged) {
  TestFolder folder;
  // Neither "config" nor "racetime" exists yet, so the first call has to make both.
  const std::filesystem::path file = folder.path / "config" / "racetime" / "window.conf";
  const WindowSettings settings{PixelSize{800, 600}, false, true, PictureMode::scanlines};
  std::string error;
  ASSERT_TRUE(keepWindowSettings(file, settings, error)) << error;
  std::vector<std::string> problems;
  EXPECT_EQ(readWindowSettings(file, problems), settings);
  const auto written = std::filesystem::last_write_time(file);
  // The file's time is set back an hour, because a second write straight after the first could get
  // the same time and go unnoticed. If the time is still an hour back after the next call, nothing
  // was written.
  std::filesystem::last_write_time(file, written - std::chrono::hours(1));
  ASSERT_TRUE(keepWindowSettings(file, settings, error)) << error;
  EXPECT_EQ(std::filesystem::last_write_time(file), written - std::chrono::hours(1)) << "the same text: not written";
  // Now the settings differ from those on file, so this call has to replace the text.
  ASSERT_TRUE(keepWindowSettings(file, {{}, true, true, PictureMode::scanlines}, error)) << error;
  EXPECT_EQ(readWindowSettings(file, problems), (WindowSettings{{}, true, true, PictureMode::scanlines}));
  EXPECT_TRUE(problems.empty());
}

TEST(KeepWindowSettings, AFolderThatCannotBeMadeSaysWhy) {
  TestFolder folder;
  // An ordinary file stands where a folder is needed, so making "racetime" below it fails whatever
  // rights the user running the test has.
  std::ofstream(folder.path / "plain");
  std::string error;
  EXPECT_FALSE(keepWindowSettings(folder.path / "plain" / "racetime" / "window.conf", {{}, true, {}, {}}, error));
  // Only the folder's path is looked for, which leaves the wording of the reason free.
  EXPECT_NE(error.find((folder.path / "plain" / "racetime").string()), std::string::npos) << error;
}

}  // namespace
}  // namespace racetime

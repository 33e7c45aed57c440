// racetime-window: racetime with its window, audio and keyboard (racetime
// hands it every run that is not headless); a headless run works here too.

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/headless_run.h"
#include "app/main_flow.h"
#include "console/platform.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/window_settings.h"
#include "system/process/broken_pipes.h"
#include "system/process/end_signals.h"
#include "system/process/program_arguments.h"
#include "system/process/standard_descriptors.h"

int main(int argc, char** argv) {
  using namespace racetime;
  openMissingStandardDescriptors();
  ignoreBrokenPipes();
  const ProgramArguments arguments(argc, argv);
  RunOptions options;
  if (auto status = parseCommandLine(arguments.count(), arguments.values(), options)) return *status;
  if (options.headless) {
    const EndSignalsCaught caught;
    return runHeadless(options);
  }

  // The settings kept, under the flags given, which are for this run alone.
  const std::filesystem::path settingsFile = windowSettingsFile();
  std::vector<std::string> problems;
  const WindowSettings kept = settingsFile.empty() ? WindowSettings{} : readWindowSettings(settingsFile, problems);
  for (const std::string& problem : problems) std::cerr << "racetime: " << problem << "\n";
  const WindowOptions& window = options.windowOptions;
  SdlOptions sdl;
  sdl.fullscreen = window.fullscreenGiven ? window.fullscreen : kept.fullscreen.value_or(false);
  sdl.mute = window.muteGiven ? window.mute : kept.mute.value_or(false);
  sdl.picture = window.picture ? *window.picture : kept.picture.value_or(PictureMode::smooth);
  if (window.width > 0) {
    sdl.windowWidth = window.width;
    sdl.windowHeight = window.height;
  } else if (kept.size) {
    sdl.windowWidth = kept.size->width;
    sdl.windowHeight = kept.size->height;
    sdl.sizeKept = true;
  }
  sdl.recording = options.recording;
  WindowSettings changed;
  sdl.changedIn = &changed;

  std::string error;
  std::unique_ptr<Platform> platform = makeSdlPlatform(sdl, error);
  if (!platform) {
    std::cerr << "racetime: " << error << "\n";
    return kExitBadCommandLine;
  }
  const int status = runProgram(*platform, racePassInterval(options), options.noteFolder);
  // What the user changed in the window is kept, the rest as it was.
  WindowSettings left = kept;
  if (changed.size) left.size = changed.size;
  if (changed.fullscreen) left.fullscreen = changed.fullscreen;
  if (changed.picture) left.picture = changed.picture;
  if (!settingsFile.empty() && left != kept && !keepWindowSettings(settingsFile, left, error))
    std::cerr << "racetime: the window's settings are not kept: " << error << "\n";
  return status;
}

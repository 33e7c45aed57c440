/*
 * Turns the window's settings into a small text file and back. Reading takes the file's bytes
 * under a size limit and parses them line by line, collecting a message for a bad line instead of
 * stopping there. Writing builds the whole text anew and compares it with the file's bytes first,
 * so an unchanged file is left alone. A setting not given stays an empty optional throughout,
 * which keeps it apart from a given "no".
 */
#include "platform/window_settings.h"

#include <cerrno>
#include <charconv>

#include "system/files/descriptors.h"
#include "system/files/file_errors.h"
#include "system/files/output_file.h"
#include "system/files/user_folders.h"

namespace racetime {

namespace {

constexpr const char* kSettingsFileName = "window.conf";
// Four lines and a few comments; anything longer is no settings file.
constexpr std::size_t kMostSettingsBytes = 64 * 1024;

// The carriage return counts as a blank, so a file with CRLF line ends parses like one with LF.
// Text of blanks alone comes back empty.
std::string_view trimmed(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(" \t\r") - start + 1);
}

// Accepts the text only when from_chars uses up all of it: "960x2", "+5" and a number too large
// for int are refused. The minus sign needs its own test, because from_chars takes it for an int.
bool wholeNumber(std::string_view text, int& value) {
  const char* end = text.data() + text.size();
  const auto [stop, failure] = std::from_chars(text.data(), end, value);
  return failure == std::errc() && stop == end && !text.empty() && text[0] != '-';
}

// Splits at the first x: "1280x960" gives 1280 and 960, while "1280 x 960" fails, as the blanks
// stay inside the parts.
std::optional<PixelSize> sizeNamed(std::string_view text) {
  const std::size_t at = text.find('x');
  PixelSize size;
  if (at == std::string_view::npos || !wholeNumber(text.substr(0, at), size.width) ||
      !wholeNumber(text.substr(at + 1), size.height))
    return std::nullopt;
  if (size.width < kMinimumWindowSize.width || size.height < kMinimumWindowSize.height ||
      size.width > kLargestWindowSize.width || size.height > kLargestWindowSize.height)
    return std::nullopt;
  return size;
}

std::optional<bool> switchNamed(std::string_view text) {
  if (text == "yes" || text == "true" || text == "on") return true;
  if (text == "no" || text == "false" || text == "off") return false;
  return std::nullopt;
}

std::string sizeText(PixelSize size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

// An empty folder stays an empty path; joining the name to it would point into the current folder.
std::filesystem::path settingsFileIn(const std::filesystem::path& folder) {
  return folder.empty() ? folder : folder / kSettingsFileName;
}

}  // namespace

std::filesystem::path windowSettingsFile(const char* xdgConfigHome, const char* home) {
  return settingsFileIn(userConfigFolder(xdgConfigHome, home));
}

std::filesystem::path windowSettingsFile() { return settingsFileIn(userConfigFolder()); }

WindowSettings parseWindowSettings(std::string_view text, std::vector<std::string>& problems) {
  WindowSettings settings;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    // The text moves on before the line is looked at, so each continue below still makes progress.
    // Blank and comment lines are counted in number too, as an editor counts them.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    auto problem = [&](const std::string& what) {
      problems.push_back("line " + std::to_string(number) + ": " + what + "; the line is ignored");
    };
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      problem("expected \"key = value\", got \"" + std::string(line) + "\"");
      continue;
    }
    const std::string key(trimmed(line.substr(0, equals)));
    const std::string_view value = trimmed(line.substr(equals + 1));
    const std::string given = "\"" + std::string(value) + "\"";
    if (key == "size") {
      // A refused value leaves the setting untouched: after "size = 800x600", a later "size =
      // 9000x600" adds a message and 800x600 stays. The message spells out the limits sizeNamed
      // tests.
      if (const auto size = sizeNamed(value))
        settings.size = size;
      else
        problem("size: expected WxH from 640x480 to 7680x4320, got " + given);
    } else if (key == "fullscreen" || key == "mute") {
      // The condition asks whether a word was recognised, not whether it means yes, so "no" is
      // stored as a given false.
      if (const auto on = switchNamed(value))
        (key == "mute" ? settings.mute : settings.fullscreen) = on;
      else
        problem(key + ": expected yes or no, got " + given);
    } else if (key == "picture") {
      if (const auto mode = pictureModeNamed(value))
        settings.picture = mode;
      else
        problem("picture: expected smooth, sharp or scanlines, got " + given);
    } else {
      problem("no setting \"" + key + "\" (there are size, fullscreen, mute and picture)");
    }
  }
  return settings;
}

std::string windowSettingsText(const WindowSettings& settings) {
  // Equal settings give equal text, with the lines in a fixed order; keepWindowSettings relies on
  // that to skip a needless write.
  std::string text =
      "# racetime's window: its size, full screen and picture as the window was left\n"
      "# (the command line's flags win for their run alone). size = WxH;\n"
      "# fullscreen, mute = yes or no; picture = smooth, sharp or scanlines.\n";
  if (settings.size) text += "size = " + sizeText(*settings.size) + "\n";
  if (settings.fullscreen) text += std::string("fullscreen = ") + (*settings.fullscreen ? "yes" : "no") + "\n";
  if (settings.mute) text += std::string("mute = ") + (*settings.mute ? "yes" : "no") + "\n";
  if (settings.picture) text += "picture = " + std::string(pictureModeName(*settings.picture)) + "\n";
  return text;
}

namespace {

// The bytes of `file`: nothing when it does not exist; false with `error`
// when it cannot be read.
bool readSettingsBytes(const std::filesystem::path& file, std::optional<std::string>& bytes, std::string& error) {
  // Never waits: a FIFO in the file's place is refused, not read.
  const int descriptor = openFile(file, OpenFor::reading);
  if (descriptor < 0) {
    // A missing file succeeds with bytes left unset; an empty file succeeds too, but with bytes
    // set to an empty text.
    if (errno == ENOENT) return true;
    error = systemReason(errno);
    return false;
  }
  FileDescription status;
  bool ok = describeFile(descriptor, status);
  if (!ok) {
    error = systemReason(errno);
  } else if (!status.regular) {
    error = "not a regular file";
    ok = false;
  } else if (static_cast<std::size_t>(status.size) > kMostSettingsBytes) {
    error = "longer than " + std::to_string(kMostSettingsBytes / 1024) + " KiB, which no settings file is";
    ok = false;
  }
  std::string text;
  char chunk[4096];
  // The file can grow after its size was checked, so the total is checked again before each
  // append. Exactly 65536 bytes still pass.
  while (ok) {
    const long got = readSome(descriptor, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = systemReason(errno);
      ok = false;
    } else if (got == 0) {
      break;
    } else if (text.size() + static_cast<std::size_t>(got) > kMostSettingsBytes) {
      error = "longer than " + std::to_string(kMostSettingsBytes / 1024) + " KiB, which no settings file is";
      ok = false;
    } else {
      text.append(chunk, static_cast<std::size_t>(got));
    }
  }
  closeDescriptor(descriptor);
  if (ok) bytes = std::move(text);
  return ok;
}

}  // namespace

WindowSettings readWindowSettings(const std::filesystem::path& file, std::vector<std::string>& problems) {
  std::optional<std::string> bytes;
  std::string error;
  if (!readSettingsBytes(file, bytes, error)) {
    problems.push_back(file.string() + ": " + error + "; the window's settings are its defaults");
    return {};
  }
  if (!bytes) return {};
  std::vector<std::string> lines;
  const WindowSettings settings = parseWindowSettings(*bytes, lines);
  for (const std::string& line : lines) problems.push_back(file.string() + ": " + line);
  return settings;
}

bool keepWindowSettings(const std::filesystem::path& file, const WindowSettings& settings, std::string& error) {
  const std::string text = windowSettingsText(settings);
  std::optional<std::string> bytes;
  std::string ignored;
  // Unset bytes, from a missing file, do not equal the text, so the file gets written. The
  // comparison is byte for byte: a file with "mute = on" is rewritten with "mute = yes".
  if (readSettingsBytes(file, bytes, ignored) && bytes == text) return true;
  std::error_code made;
  // The error code decides, not the return value, which is also false when the folder exists
  // already.
  std::filesystem::create_directories(file.parent_path(), made);
  if (made) {
    error = file.parent_path().string() + ": " + made.message();
    return false;
  }
  return writeOutputFile(file, text, error);
}

}  // namespace racetime

// What the notes of writes in place are on every system: what a note says,
// how it is read back, and the order of the writes. The note's own file, as
// each system names, opens and removes it, is in write_note.cpp and
// write_note_windows.cpp (write_note_files.h).
#include "system/files/write_note.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <system_error>

#include "system/files/descriptors.h"
#include "system/files/file_errors.h"
#include "system/files/file_writer.h"
#include "system/files/user_folders.h"
#include "system/files/write_note_files.h"
#include "system/runtime_error.h"

namespace racetime {

namespace {

namespace fs = std::filesystem;

// The note's first line, and what it may hold: a note is a few records, and
// a file of another kind or a damaged one is not read for long.
constexpr std::string_view kNoteHeading = "racetime: writes in place, not yet complete\n";
constexpr std::size_t kMostPieces = 64;
constexpr std::size_t kMostPieceBytes = 64 * 1024;

// Pieces at the same position become one, from the first one's bytes before
// to the last one's after: the note says what the file holds at each place
// before and after all the writes.
std::vector<PlacedBytes> merged(std::span<const PlacedBytes> pieces) {
  std::vector<PlacedBytes> result;
  for (const PlacedBytes& piece : pieces) {
    const auto same = std::find_if(result.begin(), result.end(), [&](const PlacedBytes& p) {
      return p.position == piece.position && p.after.size() == piece.after.size();
    });
    if (same != result.end())
      same->after = piece.after;
    else
      result.push_back(piece);
  }
  return result;
}

std::string noteBytes(const std::string& name, std::span<const PlacedBytes> pieces) {
  std::string shownName = name;
  std::replace(shownName.begin(), shownName.end(), '\n', '?');
  std::string bytes(kNoteHeading);
  bytes += "file " + shownName + "\n";
  bytes += "pieces " + std::to_string(pieces.size()) + "\n";
  for (const PlacedBytes& piece : pieces) {
    bytes += std::to_string(piece.position) + " " + std::to_string(piece.after.size()) + "\n";
    bytes += piece.before;
    bytes += piece.after;
    bytes += "\n";
  }
  return bytes;
}

// Reads a whole number up to `end` at `at`, moving past the end character.
bool readNumber(std::string_view bytes, std::size_t& at, char end, std::uint64_t& value) {
  const std::size_t stop = bytes.find(end, at);
  if (stop == std::string_view::npos) return false;
  const auto [ptr, failure] = std::from_chars(bytes.data() + at, bytes.data() + stop, value);
  if (failure != std::errc() || ptr != bytes.data() + stop || stop == at) return false;
  at = stop + 1;
  return true;
}

bool parseNote(std::string_view bytes, std::vector<PlacedBytes>& pieces) {
  if (!bytes.starts_with(kNoteHeading)) return false;
  std::size_t at = kNoteHeading.size();
  if (bytes.substr(at, 5) != "file ") return false;
  at = bytes.find('\n', at);
  if (at == std::string_view::npos) return false;
  ++at;
  if (bytes.substr(at, 7) != "pieces ") return false;
  at += 7;
  std::uint64_t count = 0;
  if (!readNumber(bytes, at, '\n', count) || count > kMostPieces) return false;
  for (std::uint64_t n = 0; n < count; ++n) {
    std::uint64_t position = 0;
    std::uint64_t length = 0;
    if (!readNumber(bytes, at, ' ', position) || !readNumber(bytes, at, '\n', length) || length > kMostPieceBytes ||
        position > static_cast<std::uint64_t>(INT64_MAX) || bytes.size() - at < 2 * length + 1 ||
        bytes[at + 2 * length] != '\n')
      return false;
    PlacedBytes piece;
    piece.position = static_cast<std::int64_t>(position);
    piece.before = std::string(bytes.substr(at, length));
    piece.after = std::string(bytes.substr(at + length, length));
    pieces.push_back(std::move(piece));
    at += 2 * length + 1;
  }
  return at == bytes.size();
}

// The note's bytes, or nothing when there is none (or it cannot be read: a
// note is the user's own file, which only a broken disk keeps from being read).
std::optional<std::string> readNote(const fs::path& path) {
  const int descriptor = openNote(path);
  if (descriptor < 0) return std::nullopt;
  std::string bytes;
  FileDescription status;
  if (describeFile(descriptor, status) && status.regular) {
    char chunk[16 * 1024];
    for (;;) {
      const long got = readSome(descriptor, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0 || bytes.size() > 2 * kMostPieces * kMostPieceBytes) break;
      bytes.append(chunk, static_cast<std::size_t>(got));
    }
  }
  closeDescriptor(descriptor);
  return bytes;
}

// Writes the pieces' `after` bytes, in one write when together they fill one
// stretch of the file, then flushes the file.
void writePieces(const FileCalls& calls, int descriptor, const std::string& name, std::span<const PlacedBytes> pieces) {
  std::vector<const PlacedBytes*> ordered;
  for (const PlacedBytes& piece : pieces) ordered.push_back(&piece);
  std::sort(ordered.begin(), ordered.end(),
            [](const PlacedBytes* a, const PlacedBytes* b) { return a->position < b->position; });
  bool oneStretch = !ordered.empty();
  for (std::size_t i = 1; i < ordered.size(); ++i)
    oneStretch = oneStretch && ordered[i]->position ==
                                   ordered[i - 1]->position + static_cast<std::int64_t>(ordered[i - 1]->after.size());
  if (oneStretch) {
    std::string stretch;
    for (const PlacedBytes* piece : ordered) stretch += piece->after;
    if (const int failure = writeFully(calls, descriptor, stretch.data(), stretch.size(), ordered.front()->position))
      throwFileError(failure, name);
  } else {
    for (const PlacedBytes& piece : pieces)
      if (const int failure = writeFully(calls, descriptor, piece.after.data(), piece.after.size(), piece.position))
        throwFileError(failure, name);
  }
  if (calls.syncFile(descriptor) != 0) throwFileError(errno, name);
}

}  // namespace

void writeInPlace(const FileCalls& calls, int descriptor, const std::string& name, std::span<const PlacedBytes> pieces,
                  const fs::path& noteFolder, std::string& noteLost) {
  noteLost.clear();
  const std::vector<PlacedBytes> notePieces = merged(pieces);
  const fs::path note = notePath(noteFolder, descriptor);
  if (note.empty()) {
    noteLost = noteFolder.empty() ? std::string(noUserStateFolderWords()) + " for it"
                                  : "the car file cannot be looked at: " + systemReason(errno);
  } else {
    std::error_code made;
    fs::create_directories(noteFolder, made);
    try {
      if (made) throwFileError(made.value(), noteFolder.string());
      writeWholeFile(note, note.string(), noteBytes(name, notePieces),
                     WriteOptions{.regularOnly = true, .stopsAtEndSignal = true}, calls);
    } catch (const RuntimeError& failure) {
      noteLost = failure.fileName + ": " + failure.reason;
    }
  }
  writePieces(calls, descriptor, name, pieces);
  if (noteLost.empty()) removeNote(note);
}

bool noteKeptFor(const fs::path& noteFolder, int descriptor) {
  const fs::path note = notePath(noteFolder, descriptor);
  std::error_code ignored;
  return !note.empty() && fs::exists(fs::symlink_status(note, ignored));
}

NoteOutcome completeNote(const FileCalls& calls, int descriptor, const std::string& name, const fs::path& noteFolder) {
  const fs::path note = notePath(noteFolder, descriptor);
  if (note.empty()) return NoteOutcome::none;
  const std::optional<std::string> bytes = readNote(note);
  if (!bytes) return NoteOutcome::none;
  std::vector<PlacedBytes> pieces;
  if (!parseNote(*bytes, pieces)) {
    removeNote(note);
    return NoteOutcome::dropped;
  }
  std::vector<PlacedBytes> due;
  for (const PlacedBytes& piece : pieces) {
    std::string now(piece.before.size(), '\0');
    std::size_t got = 0;
    if (const int failure = readFully(calls, descriptor, now.data(), now.size(), piece.position, got))
      throwFileError(failure, name);
    now.resize(got);
    if (now == piece.after) continue;
    if (now != piece.before) {
      removeNote(note);
      return NoteOutcome::dropped;
    }
    due.push_back(piece);
  }
  if (!due.empty()) writePieces(calls, descriptor, name, due);
  removeNote(note);
  return due.empty() ? NoteOutcome::none : NoteOutcome::completed;
}

}  // namespace racetime

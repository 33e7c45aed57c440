#pragma once
// Bytes written into a file in place, at a few positions, all of them or none:
// where no new file can take the file's place (its folder is not the user's
// to write), a note of the new bytes is put first in a folder of the user's
// own and flushed to disk, then the bytes go into the file, which is flushed,
// and the note is removed. A kill or a crash on the way leaves the note, and
// the next program of this user to open the file (racetime, racetime-cars)
// completes the writes from it before it reads the file.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "system/files/file_calls.h"

namespace racetime {

struct PlacedBytes {
  std::int64_t position = 0;
  std::string before;  // what the file holds there before the write
  std::string after;   // what it holds after it; as long as `before`
};

// Called by the car file's write-back, holding the file's lock: writes each
// piece's `after` bytes at its position of the open file `descriptor`
// (`name` in errors), in order, pieces that meet in one write, then flushes
// the file. Before any of them a note of the pieces is put in `noteFolder`
// (the user's state folder, userStateFolder(); made when missing) through
// the file writer, whole and flushed; when no note can be kept there (no
// folder, one that cannot be made or written) the pieces are written without
// one and `noteLost` says why (else it is emptied). The note is removed once the file is flushed. Blocks while the
// disk writes. Throws RuntimeError for a failure of the file (the note then
// stays, for the next program to complete), and QuitRequest when a signal to
// end comes before the note is in place (nothing is written then).
void writeInPlace(const FileCalls& calls, int descriptor, const std::string& name, std::span<const PlacedBytes> pieces,
                  const std::filesystem::path& noteFolder, std::string& noteLost);

// Whether a note of unfinished writes is kept in `noteFolder` for the open
// file `descriptor`. Never blocks; never throws.
bool noteKeptFor(const std::filesystem::path& noteFolder, int descriptor);

enum class NoteOutcome {
  none,       // no note was kept for the file
  completed,  // the writes of the note are in the file now
  dropped,    // the file holds other bytes than the note's, before or after:
              // it was changed since by other means; nothing was written
};

// Called by a program that opens the file, holding its lock, before it reads
// it: completes the note kept for the open file `descriptor` (`name` in
// errors): where a piece still holds its `before` bytes, its `after` bytes
// are written, and the file is flushed; then the note is removed (a note that
// cannot be read is removed as dropped). Blocks while the disk writes.
// Throws RuntimeError for a failure of the file; the note then stays.
NoteOutcome completeNote(const FileCalls& calls, int descriptor, const std::string& name,
                         const std::filesystem::path& noteFolder);

}  // namespace racetime

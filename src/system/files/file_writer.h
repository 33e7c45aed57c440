#pragma once
// The one writer of whole files: the car file (a race's result, the car
// editor's changes, the sample cars at the first start), screen shots, the
// tone log, recordings and the editor's exports.
//
// A regular file, new or old, is written under a hidden name of its own in
// its folder (".racetime-XXXXXXXX.tmp", the same short pattern whatever the
// file is called), its bytes flushed to disk, renamed over the old file, and
// the rename flushed: a crash, a kill or a full disk on the way leaves the
// old file whole. Symbolic links are followed, so the file a link leads to is
// the one replaced, with its permissions and, where allowed, its owner; the
// link stays. A file with no write permission at all counts as read-only,
// even for root, and is not replaced.
//
// A terminal, a pipe, a socket, a device, or an open descriptor of this
// program (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N, through any
// chain of links) is written directly through that device or descriptor.
//
// A hidden file is locked while its writer lives, and carries the writer's
// mark until it is put in place: its writer's own, in a mode (the sticky bit
// and the owner's read and write) that no finished file keeps. A writer that
// starts removes the hidden files in its folder that carry the mark and whose
// locks are free: those this program's writers left when they were killed or
// stopped with the machine, and only those; never another user's file, a
// link, a FIFO or a folder of such a name. A name of that pattern is no file
// any write may make or replace.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <sys/stat.h>

#include "system/files/file_calls.h"

namespace racetime {

#ifdef _WIN32
// Windows has no owners of this kind: the members that keep them stay unused.
using uid_t = unsigned;
using gid_t = unsigned;
#endif

struct WriteOptions {
  // A car file: anything but a regular file is refused (75) rather than
  // written directly.
  bool regularOnly = false;
  // A signal to end (SIGTERM, SIGINT, SIGHUP; system/process/end_signals.h)
  // cuts the write short: its hidden file is removed and QuitRequest is
  // thrown. Without it the write is finished, as a run's outputs are.
  bool stopsAtEndSignal = false;
  // Creates the file only: when a file of that name appears meanwhile, that
  // one is kept.
  bool createOnly = false;
  // Removes the leftovers in the folder first (see above).
  bool sweepsLeftovers = true;
};

// The options of every write of a car file.
constexpr WriteOptions kCarFileWrite{.regularOnly = true, .stopsAtEndSignal = true};

// One file's new bytes, from start() to complete(). Who calls: the
// record-file service (the car file's replacement and whole-file writes),
// OutputFile (a run's outputs, the window's recording from its own thread),
// the car editor. One writer is used by one thread at a time.
class FileWriter {
 public:
  // Every write, flush and rename goes through `calls`, which must outlive
  // the writer.
  explicit FileWriter(const FileCalls& calls);
  // A write never completed is given up (abandon()). Never throws.
  ~FileWriter();
  FileWriter(FileWriter&& other) noexcept;
  FileWriter& operator=(FileWriter&& other) noexcept;
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Called once a write is decided, before any of its bytes: begins the new
  // bytes of the file at `path` (links followed); `name` is how errors name
  // it. Gives up a write still under way first, and removes the folder's
  // leftovers when the options say so. Blocks while the system opens the
  // file: a pipe until it has a reader (a first signal to end lets it wait on,
  // a second ends the wait). Throws RuntimeError: 75 for a folder, a
  // read-only file, one the user may not write, a name of the hidden files'
  // pattern, and with `regularOnly` anything but a regular file; the system's refusals with their numbers.
  // Throws QuitRequest when a signal to end has come and the options say it
  // cuts the write short; nothing is made then.
  void start(const std::filesystem::path& path, const std::string& name, const WriteOptions& options);

  // Called by the record-file service right after start(): the replaced
  // file's bytes (none for a new file) become the start of the new ones, to
  // be changed at chosen positions through descriptor(). Blocks while it
  // copies; throws as write() does.
  void copyOldBytes();

  // Called for each piece of the new bytes, in order: appends them (gathered
  // in a buffer, written out in pieces). Blocks while the disk writes, or
  // while a pipe or a device is full. Throws RuntimeError (a full disk: 57),
  // or QuitRequest when a signal to end cuts the write short; the write is
  // given up after either.
  void write(std::string_view bytes);

  // Called once all bytes are given: writes out the buffer, flushes the file
  // to disk, renames it over the old one and flushes the folder (a direct
  // write: flushes a regular file behind the descriptor and closes). Blocks
  // until the disk has it all. Throws as write() does; afterwards the writer
  // is closed whether or not it threw, and inPlace() tells whether the new
  // bytes took the file's place (a failure to flush the folder comes after
  // that).
  void complete();

  // Called to give a write up: removes the hidden file and closes all; the
  // old file stays as it was. Safe at any time, also on a closed writer.
  // Never blocks for long; never throws.
  void abandon() noexcept;

  bool isOpen() const { return descriptor_ >= 0; }
  bool inPlace() const { return inPlace_; }
  // The new file, for reads and writes at chosen positions (through the
  // same FileCalls); -1 when closed.
  int descriptor() const { return descriptor_; }

 private:
  // What is at `target` (links followed) decides how it is written: a new
  // file, a replacement, or a device or pipe written directly.
  void startAt(const std::filesystem::path& target);
  void startHidden(const std::filesystem::path& target, const struct stat* old);
  void startDirect(int descriptor);
  // The permissions and owner the finished file keeps, given just before it
  // is put in place: until then the hidden file has the writer's mark.
  void giveFinalPermissions();
  // Writes `bytes` at the end of what is written, in chunks.
  void writeOut(std::string_view bytes);
  // Writes a chunk through the device or descriptor, as it takes it.
  void writeDirectly(std::string_view piece);
  void flushBuffer();
  // Throws QuitRequest (after giving up) when a signal to end has come and
  // the options say it cuts the write short.
  void stopIfEnding();
  [[noreturn]] void fail(int errnoValue);

  const FileCalls* calls_;
  WriteOptions options_;
  std::string name_;
  int descriptor_ = -1;
  int old_ = -1;                  // the file being replaced, until its bytes are copied
  bool direct_ = false;           // written through a device or a descriptor
  std::filesystem::path target_;  // the file the hidden one replaces (links followed)
  std::filesystem::path hidden_;  // the hidden file, until it takes the target's place
  std::string hiddenName_;        // its name in its folder
  int folder_ = -1;               // the folder it was made in
  // What the new file is given as it is put in place.
  mode_t finalMode_ = 0;
  std::optional<std::pair<uid_t, gid_t>> finalOwner_;
  bool marked_ = false;        // the hidden file carries the writer's mark
  bool givesMode_ = false;     // finalMode_ is given: a replacement's, or in place of the mark
  std::int64_t position_ = 0;  // where the next bytes go in the hidden file
  std::string buffer_;
  bool inPlace_ = false;
};

// Writes the whole of `path` as `bytes`, or as what `produce` writes into the
// writer it is given, all or nothing; `name` in errors. Blocks and throws as
// FileWriter does (and whatever `produce` throws gives the write up).
void writeWholeFile(const std::filesystem::path& path, const std::string& name, std::string_view bytes,
                    const WriteOptions& options, const FileCalls& calls = systemFileCalls());
void writeWholeFile(const std::filesystem::path& path, const std::string& name,
                    const std::function<void(FileWriter&)>& produce, const WriteOptions& options,
                    const FileCalls& calls = systemFileCalls());

// Whether `name` is the name of a writer's hidden file.
bool isHiddenFileName(std::string_view name);

// Why a file whose name (links followed) is of the hidden files' pattern is
// never written: the sweep of a later writer could take it for a leftover.
inline constexpr const char* kHiddenNameRefusal =
    "a name of the form .racetime-XXXXXXXX.tmp, which racetime keeps for the hidden files of its writes";

// Whether `path`, its links followed, ends in a hidden file's name. Never
// throws.
bool namesHiddenFile(const std::filesystem::path& path);

}  // namespace racetime

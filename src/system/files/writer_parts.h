#pragma once
// What the file writer's files share (system/files/file_writer.h): the
// names of its hidden files, the size of its pieces.

#include <cstddef>
#include <string>

namespace racetime {

constexpr std::size_t kHiddenRandomChars = 8;
// Long writes and copies go in pieces of this size, looking for a signal to
// end between them.
constexpr std::size_t kPieceBytes = 1024 * 1024;

// ".racetime-" + 8 letters or digits made of `random` + ".tmp".
std::string hiddenNameOf(const unsigned char (&random)[kHiddenRandomChars]);

}  // namespace racetime

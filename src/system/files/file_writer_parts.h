#pragma once
// What the file writer's parts share (system/files/file_writer.h): those the
// same on every system in file_writer_common.cpp, each system's own in
// file_writer.cpp (POSIX) and file_writer_windows.cpp.

#include <cstddef>
#include <filesystem>
#include <string>

namespace racetime {

// 36^8 names: a clash is rare, so a few tries always find a free one.
inline constexpr int kMaxNameTries = 100;

// A name of the hidden files' pattern, drawn at random.
std::string hiddenName();

// `count` random bytes into `bytes`, from the system's source of them.
// (Each system's.)
void fillRandomly(unsigned char* bytes, std::size_t count);

}  // namespace racetime

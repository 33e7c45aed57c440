#pragma once
// Screen shots: the screen as an 8-bit indexed PNG (palette index = colour
// number) and as text read back from its cells. Both backends write these.

#include <filesystem>
#include <string>

#include "console/screen.h"

namespace racetime {

// The PNG's bytes. Returns false and sets `error` when libpng fails.
bool encodeScreenPng(const Screen& screen, std::string& png, std::string& error);

// Written as output files (system/files/output_file.h): complete or not at
// all; `sweepsLeftovers` as there. Returns false and sets `error` when the
// file cannot be written.
bool writeScreenPng(const Screen& screen, const std::filesystem::path& path, std::string& error,
                    bool sweepsLeftovers = true);
bool writeScreenTextFile(const Screen& screen, const std::filesystem::path& path, std::string& error,
                         bool sweepsLeftovers = true);

}  // namespace racetime

/*
 * Turns the file writer's thrown errors into a false result and one line of text. The calls go
 * open, write as often as needed, then complete. Each failure takes the same way out, which
 * abandons the writer, so a later write or complete is refused.
 */
#include "system/files/output_file.h"

#include "system/files/file_writer.h"
#include "system/runtime_error.h"
#include "system/standard_error.h"

namespace racetime {

namespace {

std::string reasonOf(const RuntimeError& error) {
  // An error that carries no reason is told by its number, as in "error 13".
  return error.reason.empty() ? "error " + std::to_string(error.errorNumber) : error.reason;
}

}  // namespace

OutputFile::OutputFile() : writer_(std::make_unique<FileWriter>(calls_)) {}

OutputFile::~OutputFile() = default;

bool OutputFile::isOpen() const { return writer_->isOpen(); }

bool OutputFile::failed(std::string& error, const std::string& reason) {
  error = shownInMessage(path_.string(), kLongestShownPath) + ": " + reason;
  writer_->abandon();
  return false;
}

bool OutputFile::open(const std::filesystem::path& path, std::string& error, bool sweepsLeftovers) {
  // Set before the start, because a failed start already needs it for the message.
  path_ = path;
  try {
    writer_->start(path, path.string(), WriteOptions{.sweepsLeftovers = sweepsLeftovers});
  } catch (const RuntimeError& failure) {
    return failed(error, reasonOf(failure));
  }
  return true;
}

bool OutputFile::write(std::string_view bytes, std::string& error) {
  if (!writer_->isOpen()) return failed(error, "not open");
  try {
    writer_->write(bytes);
  } catch (const RuntimeError& failure) {
    return failed(error, reasonOf(failure));
  }
  return true;
}

bool OutputFile::complete(std::string& error) {
  if (!writer_->isOpen()) return failed(error, "not open");
  try {
    writer_->complete();
  } catch (const RuntimeError& failure) {
    return failed(error, reasonOf(failure));
  }
  return true;
}

bool writeOutputFile(const std::filesystem::path& path, std::string_view bytes, std::string& error,
                     bool sweepsLeftovers) {
  OutputFile file;
  // The first failure ends the chain, so its message is the one left in error.
  return file.open(path, error, sweepsLeftovers) && file.write(bytes, error) && file.complete(error);
}

}  // namespace racetime

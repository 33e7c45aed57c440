#include "system/files/file_errors.h"

#include <cerrno>

#include "system/runtime_error.h"

namespace racetime {

int fileErrorNumber(int errnoValue) {
  switch (errnoValue) {
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
    case EBUSY: return error::permissionDenied;
    case ENOENT:
    case ENOTDIR:
    case ELOOP: return error::pathNotFound;
    case ENAMETOOLONG: return error::badFileName;
    case EROFS: return error::diskWriteProtected;
    case EMFILE:
    case ENFILE: return error::tooManyFiles;
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM  // not on every system
    case ENOMEDIUM:
#endif
      return error::diskNotReady;
#ifdef EUCLEAN
    case EUCLEAN:  // the file system found its own structures damaged
      return error::diskMediaError;
#endif
    default:
      // EIO, and the errors with no number of their own: a full disk or quota
      // (ENOSPC, EDQUOT), a file too large (EFBIG). A write the device could
      // not complete is a device failure; "media error" would point the user
      // at a broken disk instead.
      return error::deviceIoError;
  }
}

void throwFileError(int errnoValue, const std::string& fileName) {
  throw RuntimeError{
      fileErrorNumber(errnoValue), place::recordFile, fileName, systemReason(errnoValue), {}, errnoValue};
}

void throwFileRefusal(int errorNumber, const std::string& fileName, const std::string& reason) {
  throw RuntimeError{errorNumber, place::recordFile, fileName, reason};
}

std::string plainWords(const RuntimeError& error) {
  if (error.fileName.empty()) return {};
  std::string name = error.fileName;
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  std::string line = name + ": " + error.reason;
  if (!error.consequence.empty()) line += ", " + error.consequence;
  return line;
}

}  // namespace racetime

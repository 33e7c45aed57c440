/*
 * Walks a folder and all its subfolders and gathers the paths whose last part the file writer's
 * own name check accepts, in no set order.
 */
#include "support/test_folder.h"

#include "system/files/file_writer.h"

namespace racetime {

std::vector<std::string> hiddenFilesIn(const std::filesystem::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (isHiddenFileName(entry.path().filename().string())) found.push_back(entry.path().string());
  return found;
}

}  // namespace racetime

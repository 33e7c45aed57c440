#pragma once
// A fresh folder under the system's temporary folder for one test, removed
// with everything in it afterwards; and small file helpers.

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "system/runtime_error.h"

namespace racetime {

struct TestFolder {
  // Under `base`: by default the system's temporary folder.
  explicit TestFolder(const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
    std::string name = (base / "racetime-test-XXXXXX").string();
    if (!::mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
    path = name;
  }
  ~TestFolder() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path, ignored))
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   ignored);
    std::filesystem::remove_all(path, ignored);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  // The names in the folder, sorted.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path path;
};

// Makes a folder the current one for its lifetime, as the program finds its
// car file in the current folder.
struct InsideFolder {
  explicit InsideFolder(const std::filesystem::path& folder) : old(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~InsideFolder() { std::filesystem::current_path(old); }
  InsideFolder(const InsideFolder&) = delete;
  InsideFolder& operator=(const InsideFolder&) = delete;

  std::filesystem::path old;
};

// The file writer's hidden files anywhere below `folder`.
std::vector<std::string> hiddenFilesIn(const std::filesystem::path& folder);

inline std::string readFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The error number the call throws, or 0 when it throws none.
template <typename F>
int errorNumberOf(F&& call) {
  try {
    call();
  } catch (const RuntimeError& error) {
    return error.errorNumber;
  }
  return 0;
}

}  // namespace racetime

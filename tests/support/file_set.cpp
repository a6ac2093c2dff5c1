#include "support/file_set.h"

#include <filesystem>

namespace merivol::testing {

FileSet files_in(const TempDir& dir) {
  FileSet files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.is_regular_file()) {
      files[entry.path().filename().string()] = read_file(entry.path());
    }
  }
  return files;
}

FileSet files_under(const std::filesystem::path& root) {
  FileSet files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      files[entry.path().lexically_relative(root).string()] = read_file(entry.path());
    }
  }
  return files;
}

FileSet make_files(const TempDir& dir, const std::vector<std::string>& names) {
  FileSet files;
  for (const auto& name : names) {
    files[name] = name + " contents";
    dir.write(name, files[name]);
  }
  return files;
}

void write_files(const TempDir& dir, const FileSet& files) {
  for (const auto& [name, contents] : files) {
    std::filesystem::create_directories((dir / name).parent_path());
    dir.write(name, contents);
  }
}

FileSet with(FileSet files, const FileSet& more) {
  for (const auto& [name, contents] : more) files[name] = contents;
  return files;
}

}  // namespace merivol::testing

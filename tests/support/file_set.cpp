#include "support/file_set.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace merivol::testing {
namespace {

// libfuse keeps a file that is removed while still open under a hidden name
// (.fuse_hidden...) until the kernel's release of it arrives, which comes some time after
// the close, so a listing taken right after a program ended may show a second name that is
// about to go. Such names are waited for, a few seconds at most; one that stays is listed.
template <typename DirectoryIterator>
bool holds_fuse_hidden_name(const std::filesystem::path& root) {
  for (const auto& entry : DirectoryIterator(root)) {
    if (entry.path().filename().string().starts_with(".fuse_hidden")) return true;
  }
  return false;
}

template <typename DirectoryIterator>
void wait_for_fuse_releases(const std::filesystem::path& root) {
  using namespace std::chrono_literals;
  for (int tries = 0; tries < 300 && holds_fuse_hidden_name<DirectoryIterator>(root); ++tries) {
    std::this_thread::sleep_for(10ms);
  }
}

}  // namespace

FileSet files_in(const TempDir& dir) {
  wait_for_fuse_releases<std::filesystem::directory_iterator>(dir.path());
  FileSet files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.is_regular_file()) {
      files[entry.path().filename().string()] = read_file(entry.path());
    }
  }
  return files;
}

FileSet files_under(const std::filesystem::path& root) {
  wait_for_fuse_releases<std::filesystem::recursive_directory_iterator>(root);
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

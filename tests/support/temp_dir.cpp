#include "support/temp_dir.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "files/others_reach.h"

namespace merivol::testing {
namespace {

// A directory under `parent` with a new random name, readable by its owner only, as mkdtemp
// makes one; std::filesystem alone, so that the tests build for every host.
std::filesystem::path make_unique_directory(const std::filesystem::path& parent) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    const unsigned long long number = random() & 0xFFFFFFFFFFFFull;
    std::snprintf(name, sizeof name, "merivol-test-%012llx", number);
    const std::filesystem::path path = parent / name;
    // False when the name exists already: another try with another name.
    if (std::filesystem::create_directory(path)) {
      // A file system without modes may refuse to set them (fusefat's FAT32 does).
      std::error_code no_modes;
      std::filesystem::permissions(path, std::filesystem::perms::owner_all, no_modes);
      return path;
    }
  }
  throw std::runtime_error("no free name for a temporary directory in " + parent.string());
}

}  // namespace

TempDir::TempDir(const std::filesystem::path& parent) : path_(make_unique_directory(parent)) {}

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests make files read-only; give write permission back so that removal works.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(std::string_view name, std::string_view bytes) const {
  write_file(path_ / name, bytes);
}

std::string TempDir::read(std::string_view name) const { return read_file(path_ / name); }

bool TempDir::exists(std::string_view name) const {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(path_ / name, ignored));
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// The file services take the current directory as fixed for as long as they have walked it
// (files/others_reach.h): a change of it lets go of the walk first.
WorkingDirectory::WorkingDirectory(const std::filesystem::path& dir)
    : previous_(std::filesystem::current_path()) {
  forget_checked_directories();
  std::filesystem::current_path(dir);
}

WorkingDirectory::~WorkingDirectory() {
  forget_checked_directories();
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

}  // namespace merivol::testing

#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace merivol::testing {

// Names and contents of the files in a directory, to compare before and after a run.
using FileSet = std::map<std::string, std::string>;

// Every regular file directly in `dir`, with its contents.
FileSet files_in(const TempDir& dir);

// Every regular file anywhere under `root`, named by its path from there ("sub/a.txt").
FileSet files_under(const std::filesystem::path& root);

// Creates one file per name, each holding "<name> contents" so that every file is told apart.
FileSet make_files(const TempDir& dir, const std::vector<std::string>& names);

// Writes every file of `files` into `dir`, with the directories their names hold.
void write_files(const TempDir& dir, const FileSet& files);

// `files` with `more` added, or put in place of files of the same name.
FileSet with(FileSet files, const FileSet& more);

}  // namespace merivol::testing

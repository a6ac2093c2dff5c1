#pragma once

// The machine's own tools that the tests run to make file systems and servers, and the way a
// test says that the machine cannot make one.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace merivol::testing {

// Why a file system or a server cannot be had on this machine; the test is skipped with it.
struct Unavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// "what: the text of errno".
std::string system_error(std::string_view what);

// The installed program `name`; Unavailable, naming the Debian package, when it is missing.
std::filesystem::path tool(std::string_view name, std::string_view package);

// Runs a tool to its end; a failure is thrown with what the tool said.
void run_tool(const std::filesystem::path& program, std::vector<std::string> arguments);

// A configuration file's text: the lines, each ended by a newline.
std::string lines_of(const std::vector<std::string>& lines);

// The last `lines` lines of a log file, to say why a server or a driver did not start.
std::string tail_of(const std::filesystem::path& log, int lines = 5);

}  // namespace merivol::testing

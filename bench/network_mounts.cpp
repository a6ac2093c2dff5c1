// merivol against a shell script of `mv -n` calls on network mounts, where every call is a
// round trip: sshfs to an sshd and smbnetfs to an smbd of its own on 127.0.0.1, mounted as
// the tests mount them (tests/support/mounted_file_system.h). For 3 and 10 files, each command
// rotates a set of its own on the same mount, in a new random order every round; the figure
// is the median of the per-round ratios merivol / chain. bench/network-mounts builds and runs
// it; it needs root, FUSE, sshfs, smbnetfs and samba.
//
//   merivol_network_bench [--rounds R] [--warmup W] [--compare PATH] [--trace DIR]
//
//   --compare  another merivol binary, timed in the same rounds as "before"
//   --trace    after the rounds, one more run of each merivol under strace -T -f, kept in DIR
//              as MOUNT-N-NAME.trace: which calls the time goes to
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/file_set.h"
#include "support/mounted_file_system.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

using namespace merivol::testing;
using Clock = std::chrono::steady_clock;

struct Contender {
  std::string name;
  std::filesystem::path program;  // empty: the mv -n chain
};

// A set of N files in a directory of its own on the mount, with MERIVOL.CFG and chain.sh.
std::unique_ptr<TempDir> set_on(const std::filesystem::path& root, int n) {
  auto dir = std::make_unique<TempDir>(root);
  std::string config = "rotated by the benchmark\r\n";
  std::string chain = "mv -n 'f1' FILONE.TMP\n";
  for (int k = 1; k <= n; ++k) {
    const std::string name = "f" + std::to_string(k);
    dir->write(name, name + " contents\n");
    config += name + "\r\n";
    if (k > 1) chain += "mv -n 'f" + std::to_string(k) + "' 'f" + std::to_string(k - 1) + "'\n";
  }
  chain += "mv -n FILONE.TMP 'f" + std::to_string(n) + "'\n";
  dir->write("MERIVOL.CFG", config);
  dir->write("chain.sh", chain);
  return dir;
}

ChildCommand command_for(const Contender& who, const TempDir& dir) {
  ChildCommand command;
  command.working_directory = dir.path();
  if (who.program.empty()) {
    command.program = "/bin/sh";
    command.arguments = {"chain.sh"};
  } else {
    command.program = who.program;
  }
  return command;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

int measure(FileSystemKind kind, int n, const std::vector<Contender>& contenders, int rounds,
            int warmup, const std::string& trace) {
  MountedFileSystem mount(kind);
  if (!mount.unavailable().empty()) {
    std::cerr << "skipped: " << mount.unavailable() << "\n";
    return 0;
  }
  std::vector<std::unique_ptr<TempDir>> sets;
  for (std::size_t i = 0; i < contenders.size(); ++i) sets.push_back(set_on(mount.root(), n));
  std::vector<std::size_t> order(contenders.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::mt19937 random(12345);
  std::map<std::size_t, std::vector<double>> micros;
  std::map<std::size_t, std::vector<double>> ratios;
  for (int round = 1; round <= warmup + rounds; ++round) {
    std::shuffle(order.begin(), order.end(), random);
    std::map<std::size_t, double> took;
    for (const std::size_t i : order) {
      const ChildCommand command = command_for(contenders[i], *sets[i]);
      const auto start = Clock::now();
      const ProgramRun run = run_without_terminal(command);
      took[i] = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
      if (!run.exit.exited || run.exit.code != 0 ||
          (!contenders[i].program.empty() &&
           run.standard_error.find("Successful") == std::string::npos)) {
        std::cerr << contenders[i].name << " failed: " << run.standard_error << "\n";
        return 1;
      }
    }
    if (round <= warmup) continue;
    const std::size_t chain = contenders.size() - 1;
    for (std::size_t i = 0; i < contenders.size(); ++i) {
      micros[i].push_back(took[i]);
      ratios[i].push_back(took[i] / took[chain]);
    }
  }
  for (std::size_t i = 0; !trace.empty() && i + 1 < contenders.size(); ++i) {
    ChildCommand command = command_for(contenders[i], *sets[i]);
    command.arguments = {"-f", "-T", "-o",
                         trace + "/" + std::string(name_of(kind)) + "-" + std::to_string(n) + "-" +
                             contenders[i].name + ".trace",
                         command.program.string()};
    command.program = "/usr/bin/strace";
    run_without_terminal(command);
  }
  for (std::size_t i = 0; i < contenders.size(); ++i) {
    std::printf("| %s | %d | %s | %.0f | %.2f |\n", std::string(name_of(kind)).c_str(), n,
                contenders[i].name.c_str(), median(micros[i]), median(ratios[i]));
  }
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 30;
  int warmup = 3;
  std::vector<Contender> contenders = {{"merivol", MERIVOL_BINARY}};
  std::string trace;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--rounds") {
      rounds = std::atoi(argv[i + 1]);
    } else if (option == "--warmup") {
      warmup = std::atoi(argv[i + 1]);
    } else if (option == "--trace") {
      trace = argv[i + 1];
    } else if (option == "--compare") {
      contenders.push_back({"before", argv[i + 1]});
    } else {
      std::cerr << "unknown option " << option << "\n";
      return 2;
    }
  }
  contenders.push_back({"mv -n chain", ""});
  std::printf("| mount | N | command | median µs | × chain |\n|---|---|---|---|---|\n");
  int status = 0;
  for (const FileSystemKind kind : {FileSystemKind::kSshfs, FileSystemKind::kSmb}) {
    for (const int n : {3, 10}) status |= measure(kind, n, contenders, rounds, warmup, trace);
  }
  return status;
}

// Runs commands inside fresh pseudo-terminals and measures every run: the wall time from fork
// to reaping, the peak resident set of the child and its descendants (wait4), and the bytes the
// run sent to the terminal.
//
//   pty_bench capture OUT DIR PROGRAM [ARG...]
//       Runs PROGRAM once in DIR and writes the bytes it sent to the terminal to OUT.
//   pty_bench time PLAN ROUNDS WARMUP
//       Runs the commands of PLAN interleaved. First WARMUP rounds, and more until a second
//       has passed, that are thrown away: an idle virtual CPU takes a while to run at speed.
//       Then ROUNDS rounds, each running every command once, in a new shuffled order every
//       round. Prints "warmup K" with the number K of warm-up rounds made, then one line per
//       command (see print_summary).
//
// PLAN holds one command a line: NAME DIR PROGRAM [ARG...], separated by blanks. The first line
// is the baseline: every other command's time in a round is divided by the baseline's time in the
// same round, and the median of those ratios is reported.
//
// Each run gets a new terminal of 25 rows and 80 columns that is its controlling terminal and its
// standard input, output and error, with output post-processing off so that the bytes counted
// are the bytes the program wrote. The environment is fixed: TERM=xterm, LANG=C.UTF-8 and a
// short PATH.
// With PTY_BENCH_RUN_CPU=N in its environment, each command runs on CPU N while the driver,
// which reads the terminal, stays where it was started: a terminal's reader is another process
// than the program, which a system schedules apart, and on one CPU every write of the program
// would wake the reader there and wait for it.
// This driver is small and static on purpose: a forked child starts with the parent's anonymous
// pages, and they count towards the child's peak resident set.
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

enum { kMaxCommands = 8, kMaxArgs = 32, kMaxRounds = 100000 };
static const double kWarmupNs = 1e9;

struct command {
  char* name;
  char* dir;
  char* argv[kMaxArgs + 1];
};

struct run_result {
  double wall_ns;
  long max_rss_kb;
  long page_faults;  // minor and major
  long tty_bytes;
};

// What a user's shell would pass on, cut down to what the commands look at.
static char* const child_environment[] = {"TERM=xterm", "LANG=C.UTF-8",
                                          "PATH=/usr/local/bin:/usr/bin:/bin", NULL};

static void die(const char* what) {
  fprintf(stderr, "pty_bench: %s: %s\n", what, strerror(errno));
  exit(2);
}

static double now_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e9 + (double)t.tv_nsec;
}

// A new pseudo-terminal pair, both ends open, the slave end set up as a plain 25 x 80 terminal.
static void open_terminal(int* master, int* slave) {
  *master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (*master < 0 || grantpt(*master) != 0 || unlockpt(*master) != 0) die("posix_openpt");
  const char* slave_name = ptsname(*master);
  if (slave_name == NULL) die("ptsname");
  *slave = open(slave_name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (*slave < 0) die(slave_name);

  struct termios modes;
  if (tcgetattr(*slave, &modes) != 0) die("tcgetattr");
  modes.c_oflag &= ~(tcflag_t)OPOST;
  if (tcsetattr(*slave, TCSANOW, &modes) != 0) die("tcsetattr");
  const struct winsize size = {.ws_row = 25, .ws_col = 80};
  if (ioctl(*slave, TIOCSWINSZ, &size) != 0) die("TIOCSWINSZ");
}

// A login on a terminal starts with every signal at its default and none blocked; a benchmark
// started in the background would otherwise pass on SIGINT and SIGQUIT ignored.
static void reset_signals(void) {
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) signal(signal_number, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, NULL);
}

// The CPU each command runs on, or -1: where the driver runs.
static int run_cpu = -1;

static void exec_in_child(const struct command* command, int slave) {
  reset_signals();
  if (run_cpu >= 0) {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    CPU_SET(run_cpu, &cpus);
    if (sched_setaffinity(0, sizeof cpus, &cpus) != 0) _exit(126);
  }
  if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) _exit(126);
  if (dup2(slave, 0) < 0 || dup2(slave, 1) < 0 || dup2(slave, 2) < 0) _exit(126);
  if (chdir(command->dir) != 0) _exit(126);
  execve(command->argv[0], command->argv, child_environment);
  _exit(127);
}

// Reads the master end until the last holder of the slave end has closed it. The bytes are
// counted, and kept in `keep` (up to `keep_size`) when it is given.
static long drain_terminal(int master, char* keep, long keep_size) {
  char buffer[4096];
  long total = 0;
  for (;;) {
    struct pollfd watch = {.fd = master, .events = POLLIN};
    if (poll(&watch, 1, -1) < 0) {
      if (errno == EINTR) continue;
      die("poll");
    }
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return total;  // EIO: every holder of the slave end has closed it
    if (keep != NULL && total + got <= keep_size) memcpy(keep + total, buffer, (size_t)got);
    total += got;
  }
}

static struct run_result run_once(const struct command* command, char* keep, long keep_size) {
  int master, slave;
  open_terminal(&master, &slave);

  const double start = now_ns();
  const pid_t pid = fork();
  if (pid < 0) die("fork");
  if (pid == 0) exec_in_child(command, slave);
  close(slave);

  struct run_result result;
  result.tty_bytes = drain_terminal(master, keep, keep_size);
  int status;
  struct rusage usage;
  while (wait4(pid, &status, 0, &usage) < 0)
    if (errno != EINTR) die("wait4");
  result.wall_ns = now_ns() - start;
  result.max_rss_kb = usage.ru_maxrss;
  result.page_faults = usage.ru_minflt + usage.ru_majflt;
  close(master);

  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "pty_bench: %s ended with status 0x%x\n", command->name, status);
    exit(1);
  }
  return result;
}

static int capture(char** args) {
  static char bytes[1 << 20];
  struct command command = {.name = args[2], .dir = args[1]};
  for (int i = 0; args[2 + i] != NULL && i < kMaxArgs; ++i) command.argv[i] = args[2 + i];
  const struct run_result result = run_once(&command, bytes, sizeof bytes);
  if (result.tty_bytes > (long)sizeof bytes) {
    fprintf(stderr, "pty_bench: %ld bytes of output, more than can be kept\n", result.tty_bytes);
    return 1;
  }
  FILE* out = fopen(args[0], "wb");
  if (out == NULL || fwrite(bytes, 1, (size_t)result.tty_bytes, out) != (size_t)result.tty_bytes ||
      fclose(out) != 0)
    die(args[0]);
  return 0;
}

// Splits each line of the plan at blanks, in place.
static int read_plan(const char* path, struct command* commands) {
  static char text[1 << 16];
  FILE* in = fopen(path, "r");
  if (in == NULL) die(path);
  const size_t length = fread(text, 1, sizeof text - 1, in);
  fclose(in);
  text[length] = '\0';

  int count = 0;
  for (char* line = strtok(text, "\n"); line != NULL; line = strtok(NULL, "\n")) {
    if (count == kMaxCommands) {
      fprintf(stderr, "pty_bench: more than %d commands\n", kMaxCommands);
      exit(2);
    }
    char* fields[kMaxArgs + 2];
    int field_count = 0;
    char* rest = line;
    for (char* field; (field = strsep(&rest, " ")) != NULL;)
      if (*field != '\0' && field_count < kMaxArgs + 2) fields[field_count++] = field;
    if (field_count < 3) continue;
    struct command* command = &commands[count++];
    command->name = fields[0];
    command->dir = fields[1];
    for (int i = 2; i < field_count; ++i) command->argv[i - 2] = fields[i];
    command->argv[field_count - 2] = NULL;
  }
  return count;
}

static int compare_doubles(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

// The q-quantile of `values` (sorted in place), interpolating between neighbours.
static double quantile(double* values, int count, double q) {
  qsort(values, (size_t)count, sizeof *values, compare_doubles);
  const double position = q * (count - 1);
  const int below = (int)position;
  if (below + 1 >= count) return values[count - 1];
  return values[below] + (position - below) * (values[below + 1] - values[below]);
}

// A new order for every round, so that no command always follows the same one: a run leaves
// caches and the scheduler in a state that helps or hurts the run after it.
static void shuffle(int* order, int count) {
  static unsigned long long state = 0x9E3779B97F4A7C15ull;  // fixed seed: repeatable orders
  for (int i = count - 1; i > 0; --i) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    const int j = (int)(state % (unsigned long long)(i + 1));
    const int kept = order[i];
    order[i] = order[j], order[j] = kept;
  }
}

static double walls[kMaxCommands][kMaxRounds];
static double faults[kMaxCommands][kMaxRounds];
static double ratios[kMaxRounds];

// One line per command:
//   NAME RUNS MEDIAN_US P25_US P75_US RATIO_MEDIAN RATIO_P25 RATIO_P75 MAX_RSS_KB FAULTS_MEDIAN
//   BYTES_MIN BYTES_MAX
static void print_summary(const struct command* command, int index, int rounds, long max_rss_kb,
                          long bytes_min, long bytes_max) {
  for (int r = 0; r < rounds; ++r) ratios[r] = walls[index][r] / walls[0][r];
  const double ratio_median = quantile(ratios, rounds, 0.5);
  const double ratio_p25 = quantile(ratios, rounds, 0.25);
  const double ratio_p75 = quantile(ratios, rounds, 0.75);
  double* wall = walls[index];
  printf("%s %d %.1f %.1f %.1f %.4f %.4f %.4f %ld %.0f %ld %ld\n", command->name, rounds,
         quantile(wall, rounds, 0.5) / 1e3, quantile(wall, rounds, 0.25) / 1e3,
         quantile(wall, rounds, 0.75) / 1e3, ratio_median, ratio_p25, ratio_p75, max_rss_kb,
         quantile(faults[index], rounds, 0.5), bytes_min, bytes_max);
}

static int time_plan(const char* plan, int rounds, int warmup) {
  static struct command commands[kMaxCommands];
  const int count = read_plan(plan, commands);
  if (count == 0 || rounds < 1 || rounds > kMaxRounds || warmup < 0) {
    fprintf(stderr, "pty_bench: nothing to time\n");
    return 2;
  }
  long max_rss_kb[kMaxCommands] = {0}, bytes_min[kMaxCommands], bytes_max[kMaxCommands] = {0};
  for (int c = 0; c < count; ++c) bytes_min[c] = -1;

  int order[kMaxCommands];
  for (int c = 0; c < count; ++c) order[c] = c;
  const double warm_until = now_ns() + kWarmupNs;
  int warmup_rounds = 0;
  for (int round = -warmup; round < rounds; ++round) {
    if (round == -1 && now_ns() < warm_until) round = -2;  // one more warm-up round
    if (round < 0) ++warmup_rounds;
    shuffle(order, count);
    for (int step = 0; step < count; ++step) {
      const int c = order[step];
      const struct run_result result = run_once(&commands[c], NULL, 0);
      if (round < 0) continue;
      walls[c][round] = result.wall_ns;
      faults[c][round] = (double)result.page_faults;
      if (result.max_rss_kb > max_rss_kb[c]) max_rss_kb[c] = result.max_rss_kb;
      if (bytes_min[c] < 0 || result.tty_bytes < bytes_min[c]) bytes_min[c] = result.tty_bytes;
      if (result.tty_bytes > bytes_max[c]) bytes_max[c] = result.tty_bytes;
    }
  }
  printf("warmup %d\n", warmup_rounds);
  for (int c = 0; c < count; ++c)
    print_summary(&commands[c], c, rounds, max_rss_kb[c], bytes_min[c], bytes_max[c]);
  return 0;
}

int main(int argc, char** argv) {
  const char* cpu = getenv("PTY_BENCH_RUN_CPU");
  if (cpu != NULL && *cpu != '\0') run_cpu = atoi(cpu);
  if (argc >= 5 && strcmp(argv[1], "capture") == 0) return capture(argv + 2);
  if (argc == 5 && strcmp(argv[1], "time") == 0)
    return time_plan(argv[2], atoi(argv[3]), atoi(argv[4]));
  fprintf(stderr,
          "usage: pty_bench capture OUT DIR PROGRAM [ARG...]\n"
          "       pty_bench time PLAN ROUNDS WARMUP\n");
  return 2;
}

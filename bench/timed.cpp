// Runs a command and prints its wall time, CPU time (user + system) and peak
// resident memory on one line: "WALL_S CPU_S PEAK_KB". The same figures as
// /usr/bin/time -v, from wait4()'s resource usage, to the microsecond rather
// than the hundredth of a second. Output of the command goes to /dev/null;
// a command that fails makes this fail with its exit status.
//
//   pervedra-timed COMMAND [ARG...]

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace {

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

double now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: pervedra-timed COMMAND [ARG...]\n");
    return 2;
  }
  const double start = now();
  const pid_t child = fork();
  if (child < 0) return 125;
  if (child == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return 125;
  const double wall = now() - start;
  std::printf("%.4f %.4f %ld\n", wall, seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

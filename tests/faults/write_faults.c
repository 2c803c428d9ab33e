/* A write fault from below, for the program run with LD_PRELOAD: the system
 * calls that put the document into its file fail or stall where the test
 * says, the way a failing disk, a full one, or a slow network share would.
 *
 *   PERVEDRA_WRITE_FAULT=HOW:N   the Nth write() into the output file:
 *     eio      fails with EIO (a disk or share that fails)
 *     enospc   fails with ENOSPC (a full disk)
 *     short    writes half and then fails with ENOSPC on the next call
 *     stall    creates the file named by PERVEDRA_WRITE_FAULT_MARK, then
 *              takes 60 seconds before writing (time for a signal)
 *     segv     an invalid memory access, in the thread that writes; the
 *              crash report that follows creates the mark file and then
 *              takes a second before its first write (time for a stop)
 *   PERVEDRA_WRITE_FAULT=fsync   fsync() of the output file fails with EIO
 *   PERVEDRA_WRITE_FAULT=count   appends a line per write into the output
 *                                file to PERVEDRA_WRITE_FAULT_MARK
 *
 * The output file is any regular file the program writes through a
 * descriptor other than the standard ones, except Klaidos.log: the only
 * other file the program writes is its failure report. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

typedef ssize_t (*write_fn)(int, const void*, size_t);
typedef int (*fsync_fn)(int);

static pthread_mutex_t counting = PTHREAD_MUTEX_INITIALIZER;
static int writes_seen = 0;
static int short_written = 0;
static int report_stalled = 0;

/* The C library's own routine `name`: dlsym's object pointer taken as the
 * function pointer it is, the way POSIX allows. */
static void next_routine(const char* name, void* routine, size_t size) {
  void* found = dlsym(RTLD_NEXT, name);
  memcpy(routine, &found, size);
}

static ssize_t real_write(int fd, const void* bytes, size_t size) {
  static write_fn real = NULL;
  if (!real) next_routine("write", &real, sizeof real);
  return real(fd, bytes, size);
}

enum written { OTHER, OUTPUT, REPORT };

static enum written written_file(int fd) {
  struct stat info;
  char link[64], path[PATH_MAX];
  if (fd <= 2 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return OTHER;
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, path, sizeof path - 1);
  if (n < 0) return OTHER;
  path[n] = '\0';
  return strstr(path, "Klaidos.log") ? REPORT : OUTPUT;
}

/* The fault asked for, and the write it is asked at (0: none). */
static const char* fault(int* at) {
  const char* request = getenv("PERVEDRA_WRITE_FAULT");
  *at = 0;
  if (!request) return "";
  const char* colon = strchr(request, ':');
  if (colon) *at = atoi(colon + 1);
  return request;
}

static void mark(const char* line) {
  const char* name = getenv("PERVEDRA_WRITE_FAULT_MARK");
  if (!name) return;
  int fd = open(name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  real_write(fd, line, strlen(line));
  close(fd);
}

ssize_t write(int fd, const void* bytes, size_t size) {
  int at;
  const char* how = fault(&at);
  if (!*how) return real_write(fd, bytes, size);
  const enum written file = written_file(fd);
  if (file == REPORT && strncmp(how, "segv:", 5) == 0 && !report_stalled) {
    report_stalled = 1;
    mark("reporting\n");
    sleep(1);
  }
  if (file != OUTPUT) return real_write(fd, bytes, size);

  pthread_mutex_lock(&counting);
  const int this_write = ++writes_seen;
  pthread_mutex_unlock(&counting);
  if (strncmp(how, "count", 5) == 0) {
    mark("write\n");
    return real_write(fd, bytes, size);
  }
  if (this_write < at) return real_write(fd, bytes, size);
  if (strncmp(how, "short:", 6) == 0) {
    if (short_written) {
      errno = ENOSPC;
      return -1;
    }
    short_written = 1;
    return real_write(fd, bytes, size / 2 ? size / 2 : size);
  }
  if (this_write != at) return real_write(fd, bytes, size);
  if (strncmp(how, "eio:", 4) == 0) {
    errno = EIO;
    return -1;
  }
  if (strncmp(how, "enospc:", 7) == 0) {
    errno = ENOSPC;
    return -1;
  }
  if (strncmp(how, "stall:", 6) == 0) {
    mark("stalled\n");
    sleep(60);
    return real_write(fd, bytes, size);
  }
  if (strncmp(how, "segv:", 5) == 0) {
    volatile int* volatile nowhere = NULL;
    *nowhere = 1;
  }
  return real_write(fd, bytes, size);
}

int fsync(int fd) {
  static fsync_fn real = NULL;
  if (!real) next_routine("fsync", &real, sizeof real);
  int at;
  const char* how = fault(&at);
  if (strcmp(how, "fsync") == 0 && written_file(fd) == OUTPUT) {
    errno = EIO;
    return -1;
  }
  return real(fd);
}

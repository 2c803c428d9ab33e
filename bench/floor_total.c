/* Physical floor for "read a payment file, write an XML file of B bytes",
 * timed inside the program: unlike bench/floor.cpp, which scripts/bench.sh
 * times as a whole process, the total leaves out the process's start and end
 * and the making of the document, which is read in before the clock starts.
 *
 *   pervedra-floor-total XMLFILE INFILE OUTFILE
 *
 * Untimed: XMLFILE is read into a buffer and every page of it touched (the
 * "prepared" document), OUTFILE is removed if it exists.
 * Timed:   INFILE is read whole into a fresh buffer (read(2) loop; the file is
 *          normally in the page cache, as a just-written payment file would be),
 *          then OUTFILE is created and the prepared buffer written with plain
 *          write(2) calls and closed. No fsync: the data stays in the page cache,
 *          as it does for the peers.
 * Then, timed apart and not part of the total: a fresh buffer of the document's
 *          size is allocated and the document copied into it (first touch of new
 *          memory, which any converter pays to hold its output in memory once).
 * Prints on stdout: total_seconds read_seconds write_seconds bytes_read bytes_written
 *                   fresh_fill_seconds
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static double now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

static void die(const char *what, const char *path) {
    fprintf(stderr, "floor: %s %s: %s\n", what, path, strerror(errno));
    exit(1);
}

/* Reads the whole file into a newly allocated buffer; returns its size. */
static size_t slurp(const char *path, char **out) {
    int fd = open(path, O_RDONLY);
    if (fd < 0) die("open", path);
    struct stat st;
    if (fstat(fd, &st) != 0) die("stat", path);
    size_t size = (size_t)st.st_size;
    char *buf = malloc(size ? size : 1);
    if (!buf) die("malloc for", path);
    size_t got = 0;
    while (got < size) {
        ssize_t r = read(fd, buf + got, size - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) die("read", path);
        if (r == 0) break;
        got += (size_t)r;
    }
    close(fd);
    *out = buf;
    return got;
}

int main(int argc, char **argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: pervedra-floor-total XMLFILE INFILE OUTFILE\n");
        return 2;
    }
    char *doc;
    size_t doc_size = slurp(argv[1], &doc);
    volatile unsigned char sink = 0;
    for (size_t i = 0; i < doc_size; i += 4096) sink ^= (unsigned char)doc[i];
    (void)sink;
    if (unlink(argv[3]) != 0 && errno != ENOENT) die("unlink", argv[3]);

    double t0 = now();
    char *in;
    size_t in_size = slurp(argv[2], &in);
    double t1 = now();
    int fd = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) die("create", argv[3]);
    size_t off = 0;
    while (off < doc_size) {
        ssize_t w = write(fd, doc + off, doc_size - off);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) die("write", argv[3]);
        off += (size_t)w;
    }
    if (close(fd) != 0) die("close", argv[3]);
    double t2 = now();

    char *volatile fresh = malloc(doc_size ? doc_size : 1);
    if (!fresh) die("malloc for copy of", argv[1]);
    memcpy(fresh, doc, doc_size);
    double t3 = now();
    if (doc_size && fresh[doc_size - 1] != doc[doc_size - 1]) return 1;

    printf("%.6f %.6f %.6f %zu %zu %.6f\n", t2 - t0, t1 - t0, t2 - t1, in_size, off, t3 - t2);
    free(fresh);
    free(in);
    free(doc);
    return 0;
}

#!/usr/bin/env bash
# Faults from outside, driven through the real pervedra-cli:
#
#   faults.sh CASE CLI [PROBE [FAULT_CLI [WRITE_FAULTS [PAUSE_LIB]]]]
#
# CASE is one of the functions below. Each sets up a folder, breaks something
# the way the world breaks it (rights, a full disk, a file size limit, an
# input that is not a file), runs the program, and checks what the user is
# left with: no confirmation, a clear message, exit code 2, no .xml that is
# partial or new, an old .xml unchanged, no temporary file, no Klaidos.log.
# The cases that fail in the middle of the document (a run-time error, a
# crash, a stop from outside) use FAULT_CLI, the program built with fault
# injection. Exit 77 marks a case this machine cannot set up (CTest counts it
# skipped). The cases that break the writes of the document from below (a
# failing or full disk, a stalled share) preload WRITE_FAULTS, a library that
# fails the program's write() calls where the case says (write_faults.c).
# PAUSE_LIB (pause_before.cpp) holds the program at one system call for the
# cases that act while it stands there.
set -euo pipefail
case_name=$1
cli=$2
probe=${3:-}
fault_cli=${4:-}
write_faults=${5:-}
pause_lib=${6:-}

# Payments enough for about 3 MB of XML: the document reaches the disk in
# several writes of the 1 MB buffer, so the cases below fail midway.
many=2000

work=$(mktemp -d "${TMPDIR:-/tmp}/pervedra-faults-XXXXXX")
cleanup() {
  chmod -R u+rwx "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# Open to others: some cases run the program as nobody.
chmod 755 "$work"
cp "$cli" "$work/pervedra-cli"
chmod 755 "$work/pervedra-cli"
cli=$work/pervedra-cli
dir=$work/d
mkdir "$dir"
chmod 777 "$dir"

fail() {
  echo "FAIL [$case_name]: $*" >&2
  echo "--- stdout" >&2
  cat "$work/stdout" >&2 2>/dev/null || true
  echo "--- stderr" >&2
  cat "$work/stderr" >&2 2>/dev/null || true
  exit 1
}

# A payment file of N lines (25 fields each, Windows-1257, CR LF).
payments() {
  LC_ALL=C awk -v n="$1" 'BEGIN { for (i = 1; i <= n; i++)
    printf "DOC%07d\t\t20261215\t\tLT577300010000000000\tUAB \320iaur\353s %d\t300000000\tHABALT22XXX\t\t\t\t\tLT277044060000000000\tOna Kazlauskien\353\t100000000\t\t\t\t\t\t%d\tEUR\t\tS\340skaita Nr. %d\t\r\n", i, i, i * 101, i }'
}

# The bytes a file holds, as a checksum; "none" when it does not exist.
fingerprint() { if [ -e "$1" ]; then sha256sum <"$1" | cut -d' ' -f1; else echo none; fi; }

# Runs the program in $dir with the given command prefix (a user switch, a
# resource limit) and records stdout, stderr and the exit code in $rc.
run() {
  rc=0
  (cd "$dir" && "$@") >"$work/stdout" 2>"$work/stderr" </dev/null || rc=$?
}

as_nobody() {
  if [ "$(id -u)" -ne 0 ]; then
    "$@"
  else
    setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"
  fi
}
need_nobody() {
  if [ "$(id -u)" -eq 0 ] && ! command -v setpriv >/dev/null; then
    echo "SKIP: running as root without setpriv, rights cannot be taken away" >&2
    exit 77
  fi
}

# The user's view after a conversion that must fail: $1 is the expected
# message (UTF-8, a fixed string), $2 the output file, $3 its fingerprint before.
expect_refused() {
  local message=$1 output=$2 before=$3
  [ "$rc" -eq 2 ] || fail "exit code $rc, expected 2"
  ! grep -q "Sukurtas" "$work/stdout" || fail "a confirmation was shown"
  grep -qF "$message" "$work/stderr" || fail "no message \"$message\""
  [ "$(fingerprint "$output")" = "$before" ] || fail "$output was created or changed"
  [ -z "$(find "$dir" -name '.pervedra-*' -print -quit)" ] || fail "a temporary file was left: $(ls -a "$dir")"
  [ ! -e "$dir/Klaidos.log" ] || fail "a failure report was written for an ordinary fault"
}

cannot_write="Nepavyko įrašyti XML failo"
not_payments="nurodytas failas nėras LITAS-ESIS  mokesis formato failas"

# The folder of the payment file is not writable: nothing can be created there.
unwritable_folder() {
  need_nobody
  payments 3 >"$dir/a.mokesis"
  chmod 644 "$dir/a.mokesis"
  printf 'old' >"$dir/a.xml"
  local before
  before=$(fingerprint "$dir/a.xml")
  chmod 555 "$dir"
  run as_nobody "$cli" a.mokesis
  expect_refused "$cannot_write" "$dir/a.xml" "$before"
  grep -qx "a.xml" "$work/stderr" || fail "the message does not name the file"
  # Without an old file, none appears either.
  rm -f "$work/stdout"
  chmod 777 "$dir" && rm "$dir/a.xml" && chmod 555 "$dir"
  run as_nobody "$cli" a.mokesis
  expect_refused "$cannot_write" "$dir/a.xml" none
}

# The output file exists and is read-only: it is left as it is, whoever asks.
readonly_output() {
  payments 3 >"$dir/a.mokesis"
  printf 'keep me' >"$dir/a.xml"
  chmod 444 "$dir/a.xml"
  local before
  before=$(fingerprint "$dir/a.xml")
  run "$cli" a.mokesis
  expect_refused "$cannot_write" "$dir/a.xml" "$before"
  need_nobody
  run as_nobody "$cli" a.mokesis
  expect_refused "$cannot_write" "$dir/a.xml" "$before"
}

# A file size limit stops the write midway (ulimit -f): the first megabyte of
# the document is written, the second is not. The program ignores SIGXFSZ,
# so write() fails with EFBIG and the user is told, as for a full disk,
# whether the signal came to it with its default action (which would end the
# process with the file half written) or ignored already.
file_size_limit() {
  payments $many >"$dir/a.mokesis"
  printf 'previous conversion' >"$dir/a.xml"
  local before
  before=$(fingerprint "$dir/a.xml")
  run bash -c 'trap - XFSZ; ulimit -f 1536; exec "$@"' limit "$cli" a.mokesis
  expect_refused "$cannot_write" "$dir/a.xml" "$before"
  rm "$dir/a.xml"
  run bash -c 'trap "" XFSZ; ulimit -f 1536; exec "$@"' limit "$cli" a.mokesis
  expect_refused "$cannot_write" "$dir/a.xml" none
}

# The disk fills up in the middle of the document: a 2 MB file system of its
# own in a private mount namespace (root only) takes the input and the first
# megabyte of the document, not the second.
disk_full() {
  if [ "$(id -u)" -ne 0 ] || ! unshare -m mount -t tmpfs -o size=64k tmpfs "$dir" 2>/dev/null; then
    echo "SKIP: cannot mount a small file system here" >&2
    exit 77
  fi
  payments $many >"$work/a.mokesis"
  printf 'previous conversion' >"$work/old.xml"
  # Inside the namespace: mount, put the input and an old output in, convert,
  # and copy out what is left before the mount goes away.
  rc=0
  unshare -m bash -c '
    set -e
    mount -t tmpfs -o size=2m tmpfs "$1"
    cp "$2/a.mokesis" "$2/old.xml" "$1/"
    mv "$1/old.xml" "$1/a.xml"
    rc=0
    (cd "$1" && "$3" a.mokesis) >"$2/stdout" 2>"$2/stderr" </dev/null || rc=$?
    ls -A "$1" >"$2/listing"
    cp "$1/a.xml" "$2/after.xml" 2>/dev/null || true
    exit $rc' fill "$dir" "$work" "$cli" || rc=$?
  [ "$rc" -eq 2 ] || fail "exit code $rc, expected 2"
  ! grep -q "Sukurtas" "$work/stdout" || fail "a confirmation was shown"
  grep -qF "$cannot_write" "$work/stderr" || fail "no message"
  cmp -s "$work/old.xml" "$work/after.xml" || fail "the old a.xml was changed"
  [ "$(cat "$work/listing" | tr '\n' ' ')" = "a.mokesis a.xml " ] || fail "left on the disk: $(cat "$work/listing")"
}

# The user's view after a run-time failure in the middle of the document: $1
# the output file, $2 its fingerprint before, $3 the "Klaida: " line of the
# report. Exit code 1, the error message, one report naming the routine in
# progress, the old output as it was, and no temporary file.
expect_reported() {
  local output=$1 before=$2 head=$3
  [ "$rc" -eq 1 ] || fail "exit code $rc, expected 1"
  ! grep -q "Sukurtas" "$work/stdout" || fail "a confirmation was shown"
  grep -qF "Įvyko klaida." "$work/stderr" || fail "no error message"
  [ "$(fingerprint "$output")" = "$before" ] || fail "$output was created or changed"
  [ -z "$(find "$dir" -name '.pervedra-*' -print -quit)" ] || fail "a temporary file was left: $(ls -a "$dir")"
  [ -f "$dir/Klaidos.log" ] || fail "no report in Klaidos.log"
  grep -qF "$head" "$dir/Klaidos.log" || fail "the report does not say \"$head\": $(head -c 600 "$dir/Klaidos.log")"
  grep -q "^ *PMTINFNODE(" "$dir/Klaidos.log" || fail "the report does not show the block in progress"
}

need_fault_cli() {
  [ -n "$fault_cli" ] || fail "no fault-injection program given"
  cp "$fault_cli" "$work/pervedra-cli-fault"
  chmod 755 "$work/pervedra-cli-fault"
}

# A run-time error while the 1500th block is built, a megabyte of the
# document already in the temporary file.
error_midway() {
  need_fault_cli
  payments $many >"$dir/a.mokesis"
  printf 'previous conversion' >"$dir/a.xml"
  local before
  before=$(fingerprint "$dir/a.xml")
  run env PERVEDRA_FAIL_AT=PMTINFNODE:error:1500 "$work/pervedra-cli-fault" a.mokesis
  expect_reported "$dir/a.xml" "$before" "Klaida: BASE/EG_ARG(1) 1081"
}

# A crash (an invalid memory access) at the same point.
crash_midway() {
  need_fault_cli
  payments $many >"$dir/a.mokesis"
  printf 'previous conversion' >"$dir/a.xml"
  local before
  before=$(fingerprint "$dir/a.xml")
  run env PERVEDRA_FAIL_AT=PMTINFNODE:segv:1500 "$work/pervedra-cli-fault" a.mokesis
  expect_reported "$dir/a.xml" "$before" "Klaida: CRASH/"
}

# The program that converts $many payments, hanging in the 1500th block with
# a megabyte of payment data in its temporary file: the Python helpers below
# start it and wait for that point (a condition, with a generous deadline).
hanging_conversion_py='
import glob, os, signal, subprocess, sys, time

def start(cli, folder, fail_at="PMTINFNODE:hang:1500", stderr=subprocess.DEVNULL):
    env = dict(os.environ, PERVEDRA_FAIL_AT=fail_at)
    return subprocess.Popen([cli, "a.mokesis"], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=stderr)

def temporary_files(folder):
    return glob.glob(os.path.join(folder, ".pervedra-*"))

# The temporary file once it holds a megabyte.
def wait_for_megabyte(process, folder, what):
    deadline = time.time() + 120
    while True:
        pending = temporary_files(folder)
        if pending and os.path.getsize(pending[0]) >= 1 << 20:
            return pending[0]
        if process.poll() is not None:
            sys.exit("%s: the program ended with %s before it was stopped" % (what, process.returncode))
        if time.time() > deadline:
            process.kill()
            sys.exit("%s: no temporary file of a megabyte appeared" % what)
        time.sleep(0.05)

def check_private(path, what):
    mode = os.stat(path).st_mode & 0o7777
    if mode != 0o600:
        sys.exit("%s: the temporary file has mode %o while it is written" % (what, mode))

def check_old_output(folder, what):
    if open(os.path.join(folder, "a.xml"), "rb").read() != b"previous conversion":
        sys.exit("%s: a.xml was changed" % what)
'

# The console program stopped from outside while the 1500th block is built,
# by each signal that stops a program (kill, Ctrl+C, Ctrl+\, a closed
# terminal, timers, a pipe whose reader has gone): it ends as stopped by the
# signal, leaves no temporary file (nor a core dump), the old output as it
# was, and no report. While it is written the temporary file is readable by
# its owner only, though the old output is readable by all.
stopped_midway() {
  need_fault_cli
  payments $many >"$dir/a.mokesis"
  printf 'previous conversion' >"$dir/a.xml"
  chmod 644 "$dir/a.xml"
  python3 - "$work/pervedra-cli-fault" "$dir" <<PY || fail "a stopped conversion left something behind"
$hanging_conversion_py
cli, folder = sys.argv[1:]
for name in ("SIGTERM", "SIGINT", "SIGHUP", "SIGQUIT", "SIGUSR1", "SIGUSR2", "SIGALRM", "SIGVTALRM", "SIGPROF",
             "SIGPIPE"):
    number = getattr(signal, name)
    process = start(cli, folder)
    check_private(wait_for_megabyte(process, folder, name), name)
    process.send_signal(number)
    code = process.wait(timeout=60)
    if code != -number:
        sys.exit("%s: ended with %s, not by the signal" % (name, code))
    left = temporary_files(folder)
    if left:
        sys.exit("%s: left %s" % (name, left))
    check_old_output(folder, name)
    if os.stat(os.path.join(folder, "a.xml")).st_mode & 0o777 != 0o644:
        sys.exit("%s: a.xml lost its rights" % name)
    for gone in ("Klaidos.log", "core", "core.%d" % process.pid):
        if os.path.exists(os.path.join(folder, gone)):
            sys.exit("%s: %s was written for a stop" % (name, gone))
PY
}

# SIGKILL cannot be caught: the temporary file stays. The next conversion
# into the folder removes it, since its process no longer runs, and leaves
# alone the temporary file of a process that runs and every other name.
killed_midway() {
  need_fault_cli
  payments $many >"$dir/a.mokesis"
  payments 3 >"$dir/b.mokesis"
  printf 'previous conversion' >"$dir/a.xml"
  python3 - "$work/pervedra-cli-fault" "$cli" "$dir" <<PY || fail "a stale temporary file was not handled right"
$hanging_conversion_py
fault_cli, cli, folder = sys.argv[1:]
process = start(fault_cli, folder)
stale = wait_for_megabyte(process, folder, "SIGKILL")
process.kill()
if process.wait(timeout=60) != -signal.SIGKILL:
    sys.exit("the program did not end by SIGKILL")
if temporary_files(folder) != [stale]:
    sys.exit("after SIGKILL: %s, expected %s" % (temporary_files(folder), stale))
check_private(stale, "SIGKILL")
# This test runs: its temporary file is not stale. Nor are names that only look alike.
kept = [".pervedra-%d-1.tmp" % os.getpid(), ".pervedra-%d-1.tmp.bak" % process.pid,
        "pervedra-%d-1.tmp" % process.pid, ".pervedra-x-1.tmp"]
for name in kept:
    open(os.path.join(folder, name), "w").write("kept")
done = subprocess.run([cli, "b.mokesis"], cwd=folder, stdin=subprocess.DEVNULL, capture_output=True)
# Converted (3: with what the bank check finds in these made-up accounts).
if done.returncode not in (0, 3) or not os.path.exists(os.path.join(folder, "b.xml")):
    sys.exit("the next conversion failed: %s %s" % (done.returncode, done.stderr))
if os.path.exists(stale):
    sys.exit("the stale temporary file of the killed process is still there")
for name in kept:
    if not os.path.exists(os.path.join(folder, name)):
        sys.exit("%s was removed" % name)
check_old_output(folder, "SIGKILL")
PY
}

# A crash, and a stop from outside while its report is written: the stop
# waits, the report is complete, and the exit code is the crash's, 1. The
# stop signal follows the fault at once, so it lands in the middle of the
# report (or is pending when it begins: the fault is delivered first).
crash_then_stop() {
  need_fault_cli
  payments $many >"$dir/a.mokesis"
  printf 'previous conversion' >"$dir/a.xml"
  python3 - "$work/pervedra-cli-fault" "$dir" <<PY || fail "a stop cut the crash report short"
$hanging_conversion_py
import re
cli, folder = sys.argv[1:]
log = os.path.join(folder, "Klaidos.log")
for round in range(3):
    if os.path.exists(log):
        os.unlink(log)
    process = start(cli, folder, stderr=subprocess.PIPE)
    wait_for_megabyte(process, folder, "SIGSEGV")
    os.kill(process.pid, signal.SIGSEGV)
    os.kill(process.pid, signal.SIGTERM)
    err = process.communicate(timeout=60)[1]
    if process.returncode != 1:
        sys.exit("round %d: ended with %s, expected exit code 1; stderr: %s" % (round, process.returncode, err))
    if not os.path.exists(log):
        sys.exit("round %d: no Klaidos.log" % round)
    report = open(log, "rb").read()
    if not re.match(rb"\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\r\\n\\r\\nKlaida: CRASH/\\(0\\) 11\\r\\n", report):
        sys.exit("round %d: the report does not begin as a crash report: %r" % (round, report[:200]))
    # The innermost routines are wherever the conversion was when the fault came.
    for part in (b"\\r\\nStekas: \\r\\n", b"    MOKESIS2SEPA(", b"    MAIN(", b"\\r\\nVartotojas: "):
        if part not in report:
            sys.exit("round %d: the report lacks %r" % (round, part))
    if not report.endswith(b"\\r\\n\\r\\n" + b"=" * 128) or report.count(b"=" * 128) != 1:
        sys.exit("round %d: the report is not one whole report" % round)
    if b"report appended to Klaidos.log" not in err:
        sys.exit("round %d: stderr does not say the report was written: %s" % (round, err))
    if temporary_files(folder):
        sys.exit("round %d: left %s" % (round, temporary_files(folder)))
    check_old_output(folder, "round %d" % round)
PY
}

# Inputs that are not a readable file: each reads as an empty file, so the
# user is told it is not a payment file, and nothing is written.
unreadable_input() {
  printf 'old' >"$dir/x.xml"
  local before
  before=$(fingerprint "$dir/x.xml")
  # A folder of that name.
  mkdir "$dir/x.mokesis"
  run "$cli" x.mokesis
  expect_refused "$not_payments" "$dir/x.xml" "$before"
  rmdir "$dir/x.mokesis"
  # A named pipe with no writer: must not hang.
  mkfifo "$dir/x.mokesis"
  run timeout 20 "$cli" x.mokesis
  [ "$rc" -ne 124 ] || fail "the program hung on a named pipe"
  expect_refused "$not_payments" "$dir/x.xml" "$before"
  rm "$dir/x.mokesis"
  # A symbolic link to nothing.
  ln -s "$dir/gone.mokesis" "$dir/x.mokesis"
  run "$cli" x.mokesis
  expect_refused "$not_payments" "$dir/x.xml" "$before"
  rm "$dir/x.mokesis"
  # A file that is gone by the time the program looks.
  payments 2 >"$dir/x.mokesis"
  rm "$dir/x.mokesis"
  run "$cli" x.mokesis
  expect_refused "$not_payments" "$dir/x.xml" "$before"
  # A payment file without read rights.
  need_nobody
  payments 2 >"$dir/x.mokesis"
  chmod 000 "$dir/x.mokesis"
  run as_nobody "$cli" x.mokesis
  expect_refused "$not_payments" "$dir/x.xml" "$before"
}

# Eight failing processes at a time append their reports to one Klaidos.log:
# every report must arrive whole, separated, none interleaved with another.
concurrent_log() {
  [ -n "$probe" ] || fail "no probe program given"
  cp "$probe" "$work/probe"
  local rounds=4 each=8 long
  # A long argument makes each report tens of KB, far beyond a pipe's atomic
  # size, and the 32 reports together still within the log's bound of 1 MiB,
  # so that every one stays (bounded_log: reports at once beyond the bound).
  long=$(head -c 9000 /dev/zero | tr '\0' 'x')
  for ((r = 0; r < rounds; r++)); do
    local pids=()
    for ((i = 0; i < each; i++)); do
      (cd "$dir" && exec "$work/probe" error "R${r}P${i}-$long-R${r}P${i}") >/dev/null 2>&1 </dev/null &
      pids+=($!)
    done
    for pid in "${pids[@]}"; do
      rc=0
      wait "$pid" || rc=$?
      [ "$rc" -eq 1 ] || fail "a probe ended with $rc, expected 1"
    done
  done
  python3 - "$dir/Klaidos.log" $((rounds * each)) <<'PY' || fail "Klaidos.log is not a list of whole reports"
import re, sys
log = open(sys.argv[1], 'rb').read()
expected = int(sys.argv[2])
separator = b'=' * 128
parts = log.split(separator)
if parts[-1] != b'':
    sys.exit('the log does not end with a separator')
reports = parts[:-1]
if len(reports) != expected:
    sys.exit('%d reports, expected %d' % (len(reports), expected))
seen = set()
for n, report in enumerate(reports):
    text = report
    if not text.endswith(b'\r\n'):
        sys.exit('report %d does not end with a line end before its separator' % n)
    if not re.match(rb'\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\r\n', text):
        sys.exit('report %d does not start with its time stamp' % n)
    if text.count(b'Klaida: BASE/EG_ARG(1) 1081') != 1:
        sys.exit('report %d: not exactly one error line' % n)
    tags = set(re.findall(rb'R\dP\d', text))
    if len(tags) != 1:
        sys.exit('report %d mixes the texts of %s' % (n, sorted(tags)))
    tag = tags.pop()
    if not re.search(rb'"' + tag + rb'-x{9000}-' + tag + rb'"', text):
        sys.exit('report %d: the argument of %s is not whole' % (n, tag))
    if any(len(run) != 9000 for run in re.findall(rb'x{100,}', text)):
        sys.exit('report %d holds a piece of another' % n)
    seen.add(tag)
if len(seen) != expected:
    sys.exit('%d distinct processes reported, expected %d' % (len(seen), expected))
PY
}

need_write_faults() {
  [ -n "$write_faults" ] || fail "no write-fault library given"
  cp "$write_faults" "$work/write_faults.so"
}

# Runs "$@" with the write fault $1 (write_faults.c) in every process it
# starts. ASan is told that a library loaded before its own is meant.
with_write_fault() {
  local how=$1
  shift
  LD_PRELOAD="$work/write_faults.so" PERVEDRA_WRITE_FAULT="$how" PERVEDRA_WRITE_FAULT_MARK="$work/mark" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$@"
}

# The writes of the document fail from below while the blocks are still being
# made: at the first, a middle and the last buffer, a disk that fails (EIO), a
# full one (ENOSPC), one that takes half a buffer and then is full, and a sync
# that fails at the end. Each time: the message and exit code of a full disk,
# no confirmation, the old output whole, no temporary file, no report, and no
# hang waiting for the thread that writes.
write_fails() {
  need_write_faults
  payments $many >"$dir/a.mokesis"
  rm -f "$work/mark"
  run with_write_fault count timeout 120 "$cli" a.mokesis
  [ "$rc" -ne 124 ] || fail "the counting run hung"
  [ -f "$dir/a.xml" ] || fail "the counting run wrote no a.xml (exit code $rc)"
  local writes
  writes=$(wc -l <"$work/mark")
  [ "$writes" -ge 3 ] || fail "the document took $writes writes; a first, a middle and a last one are needed"
  printf 'previous conversion' >"$dir/a.xml"
  local before at how
  before=$(fingerprint "$dir/a.xml")
  for at in 1 $(((writes + 1) / 2)) "$writes"; do
    for how in eio enospc short; do
      echo "-- $how at write $at of $writes"
      run with_write_fault "$how:$at" timeout 120 "$cli" a.mokesis
      [ "$rc" -ne 124 ] || fail "$how at write $at of $writes: the program hung"
      expect_refused "$cannot_write" "$dir/a.xml" "$before"
    done
  done
  run with_write_fault fsync timeout 120 "$cli" a.mokesis
  [ "$rc" -ne 124 ] || fail "a failed sync: the program hung"
  expect_refused "$cannot_write" "$dir/a.xml" "$before"
}

# The program stalled inside a write of the document (a slow share), the
# main thread by then making the next blocks or waiting for the write:
# python helpers that start it and wait for the stall.
stalled_write_py="$hanging_conversion_py"'

# The program with the write fault `fault` (write_faults.c) and its mark file.
def launch(cli, folder, work, fault, stderr=subprocess.DEVNULL):
    mark = os.path.join(work, "mark")
    if os.path.exists(mark):
        os.unlink(mark)
    env = dict(os.environ, LD_PRELOAD=os.path.join(work, "write_faults.so"), PERVEDRA_WRITE_FAULT=fault,
               PERVEDRA_WRITE_FAULT_MARK=mark)
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "verify_asan_link_order=0"]))
    process = subprocess.Popen([cli, "a.mokesis"], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=stderr)
    return process, mark

def wait_for_mark(process, mark, what):
    deadline = time.time() + 120
    while not os.path.exists(mark):
        if process.poll() is not None:
            sys.exit("the program ended with %s before %s" % (process.returncode, what))
        if time.time() > deadline:
            process.kill()
            sys.exit("never: %s" % what)
        time.sleep(0.01)

def start_stalled(cli, folder, work, stderr=subprocess.DEVNULL):
    process, mark = launch(cli, folder, work, "stall:2", stderr)
    wait_for_mark(process, mark, "its write stalled")
    return process

def check_left(folder, what):
    if temporary_files(folder):
        sys.exit("%s: left %s" % (what, temporary_files(folder)))
    check_old_output(folder, what)
'

# The payments and the old output of the cases that break a write in progress.
write_in_progress_folder() {
  need_write_faults
  payments $many >"$dir/a.mokesis"
  printf 'previous conversion' >"$dir/a.xml"
}

# A stop from outside while a buffer is being written: the process ends at
# once as stopped by the signal (it does not wait the minute the write
# takes), with no temporary file, the old output whole and no report.
write_stopped() {
  write_in_progress_folder
  python3 - "$cli" "$dir" "$work" <<PY || fail "a stop during a write left something behind"
$stalled_write_py
cli, folder, work = sys.argv[1:]
for name in ("SIGTERM", "SIGINT", "SIGHUP"):
    number = getattr(signal, name)
    process = start_stalled(cli, folder, work)
    process.send_signal(number)
    try:
        code = process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        process.kill()
        sys.exit("%s: the program waited for the stalled write" % name)
    if code != -number:
        sys.exit("%s: ended with %s, not by the signal" % (name, code))
    check_left(folder, name)
    if os.path.exists(os.path.join(folder, "Klaidos.log")):
        sys.exit("%s: a report was written for a stop" % name)
PY
}

# A crash while a buffer is being written: sent from outside, and an invalid
# memory access on the thread that writes, alone and followed at once by a
# stop. Each ends with exit code 1 and one whole report that names the
# conversion in progress (the write on the writing thread), no temporary
# file, the old output whole, and no core dump.
write_crashed() {
  write_in_progress_folder
  python3 - "$cli" "$dir" "$work" <<PY || fail "a crash during a write was not handled right"
$stalled_write_py
import re
cli, folder, work = sys.argv[1:]
log = os.path.join(folder, "Klaidos.log")

def check_report(what, process, err, parts):
    if process.returncode != 1:
        sys.exit("%s: ended with %s, expected exit code 1; stderr: %s" % (what, process.returncode, err))
    check_left(folder, what)
    for core in ("core", "core.%d" % process.pid):
        if os.path.exists(os.path.join(folder, core)):
            sys.exit("%s: a core dump was left" % what)
    report = open(log, "rb").read() if os.path.exists(log) else b""
    if report.count(b"=" * 128) != 1 or not report.endswith(b"\\r\\n\\r\\n" + b"=" * 128):
        sys.exit("%s: Klaidos.log is not one whole report: %r" % (what, report[:300]))
    for part in [b"Klaida: CRASH/", b"    MOKESIS2SEPA(", b"    MAIN("] + parts:
        if part not in report:
            sys.exit("%s: the report lacks %r: %r" % (what, part, report[:1500]))
    os.unlink(log)

process = start_stalled(cli, folder, work, stderr=subprocess.PIPE)
os.kill(process.pid, signal.SIGSEGV)
check_report("SIGSEGV from outside", process, process.communicate(timeout=60)[1], [])

for stop in (None, signal.SIGTERM):
    what = "a fault on the writing thread" + (" and a stop" if stop else "")
    process, mark = launch(cli, folder, work, "segv:2", subprocess.PIPE)
    if stop:
        # Sent while the report is being written (it takes a second to begin,
        # write_faults.c): the stop must wait for it.
        wait_for_mark(process, mark, "its crash report began")
        process.send_signal(stop)
    err = process.communicate(timeout=60)[1]
    check_report(what, process, err, [b"    MEMOWRIT("])
PY
}

# Klaidos.log kept within its bound of 1 MiB, checked by the Python helpers
# below: after every run the log is whole reports only (time stamp, one
# "Klaida:" line, the system section, the separator after a line end), each
# of one process (the tag of the argument "TAG-xxx...-TAG" given to the
# probe, shown as MAIN's argument, never mixed with another's), and at most
# the bound. PERVEDRA_RUNNER names the emulator that runs the probe (Wine).
log_bound_py='
import os, re, signal, subprocess, sys, time
LIMIT = 1 << 20
MARK = b"\r\n" + b"=" * 128

probe, folder, runner, length = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
log_path = os.path.join(folder, "Klaidos.log")

def start(mode, tag):
    command = ([runner] if runner else []) + [probe, mode, "%s-%s-%s" % (tag, "x" * length, tag)]
    return subprocess.Popen(command, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)

def run(mode, tag, seconds=300):
    code = start(mode, tag).wait(timeout=seconds)
    if code != 1:
        sys.exit("%s (%s) ended with %s, expected 1" % (tag, mode, code))

def tag_of(report, n):
    tags = set(re.findall(rb"((?:[A-Z]+\d+)+)-x", report))
    if len(tags) != 1:
        sys.exit("report %d mixes the texts of %s" % (n, sorted(tags)))
    return tags.pop()

# The reports of the log, each checked whole; with `bounded`, the log within its bound.
def reports(bounded=True):
    log = open(log_path, "rb").read()
    if bounded and len(log) > LIMIT:
        sys.exit("the log holds %d bytes, more than %d" % (len(log), LIMIT))
    if not log.endswith(MARK):
        sys.exit("the log does not end with a whole report: %r" % log[-300:])
    parts = [part + MARK for part in log[:-len(MARK)].split(MARK)]
    for n, report in enumerate(parts):
        if not re.match(rb"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\r\n\r\nKlaida: ", report):
            sys.exit("report %d does not begin as a report: %r" % (n, report[:200]))
        if report.count(b"\r\nKlaida: ") != 1 or not re.search(rb"\r\nVartotojas: [^\r\n]*\r\n\r\n=+$", report):
            sys.exit("report %d is not one whole report: %r" % (n, report[-300:]))
        tag_of(report, n)
    return parts

# A log near its bound, of reports as an older run left them: 400 of 2,600 bytes.
def old_reports():
    made = []
    for i in range(400):
        head = b"2026-01-01 00:00:00.000\r\n\r\nKlaida: BASE/EG_ARG(1) 1081\r\nArgumentai:\r\n    1: \"OLD%d-" % i
        tail = (b"-OLD%d\"\r\n\r\nStekas: \r\n\r\nEXE failas:  old\r\nVersijos:\r\n  OS: \r\nKompiuteris: \r\n"
                b"Vartotojas: old\r\n\r\n" % i) + b"=" * 128
        made.append(head + b"x" * (2600 - len(head) - len(tail)) + tail)
    open(log_path, "wb").write(b"".join(made))
    return made
'

# Many failures into one folder, one after another and eight at a time,
# error reports and crash reports: the log never passes its bound, its
# reports stay whole and unmixed, and after each run it holds exactly the
# newest reports that fit (the oldest dropped whole), the newest last.
bounded_log() {
  [ -n "$probe" ] || fail "no probe program given"
  local copy runner=${PERVEDRA_RUNNER:-} long=40000
  copy="$work/$(basename "$probe")"
  cp "$probe" "$copy"
  # A Windows command line holds at most 32,767 characters.
  [ -z "$runner" ] || long=12000
  python3 - "$copy" "$dir" "$runner" "$long" <<PY || fail "Klaidos.log was not kept whole within its bound"
$log_bound_py
history = old_reports()

# One after another: exactly the newest reports that fit, the newest whole
# even when it alone would not fit beside any other.
def newest_that_fit():
    kept, size = [], 0
    for report in reversed(history):
        if kept and size + len(report) > LIMIT:
            break
        kept.insert(0, report)
        size += len(report)
    return kept

for n, mode in enumerate(["error", "segv", "error", "segv", "error", "error"]):
    tag = "S%d" % n
    run(mode, tag)
    now = reports()
    if tag_of(now[-1], len(now) - 1) != tag.encode():
        sys.exit("after %s the newest report is %s" % (tag, tag_of(now[-1], len(now) - 1)))
    history.append(now[-1])
    expected = newest_that_fit()
    if now != expected:
        sys.exit("after %s: %d reports from %s, expected the newest %d that fit, from %s" % (
            tag, len(now), tag_of(now[0], 0), len(expected), tag_of(expected[0], 0)))

# Eight at a time, each trimming while others wait to append.
launched = set()
for round in range(3):
    processes = []
    for i in range(8):
        tag = "R%dP%d" % (round, i)
        processes.append((tag, start("segv" if i < 2 else "error", tag)))
        launched.add(tag.encode())
    for tag, process in processes:
        code = process.wait(timeout=300)
        if code != 1:
            sys.exit("%s ended with %s, expected 1" % (tag, code))
now = reports()
largest = max(len(report) for report in history + now)
if len(b"".join(now)) + largest <= LIMIT:
    sys.exit("the log holds %d bytes: an older report was dropped that would have fit" % len(b"".join(now)))
# First the newest of the reports from before, as they were, then those of
# the runs at once, whole.
before = 0
while before < len(now) and tag_of(now[before], before) not in launched:
    before += 1
if before and now[:before] != history[-before:]:
    sys.exit("the %d reports kept from before the runs at once are not the newest of them, as they were" % before)
for n, report in enumerate(now[before:], before):
    tag = tag_of(report, n)
    if tag not in launched:
        sys.exit("report %d is %s, from before the runs at once, after some of them" % (n, tag))
    if b"Klaida: BASE/" in report and not re.search(b"\"" + tag + b"-x{%d}-" % length + tag + b"\"", report):
        sys.exit("report %d: the argument of %s is not whole" % (n, tag))

run("error", "LAST1")
now = reports()
if tag_of(now[-1], len(now) - 1) != b"LAST1":
    sys.exit("the last run's report is not the newest in the log")
PY
}

# A stop from outside while a report waits for the log's lock, or trims the
# log, takes effect once the report is whole and the log within its bound; a
# writer that keeps the lock (stopped, hung) holds a report up for 10 seconds
# at most, and it is then appended whole, the log trimmed by the next.
log_lock_wait() {
  [ -n "$probe" ] || fail "no probe program given"
  cp "$probe" "$work/probe"
  python3 - "$work/probe" "$dir" "" 40000 <<PY || fail "the log's lock did not hold a report whole"
$log_bound_py
import fcntl
old_reports()

def has_log_open(process):
    descriptors = "/proc/%d/fd" % process.pid
    for fd in os.listdir(descriptors):
        try:
            if os.readlink(os.path.join(descriptors, fd)).endswith("/Klaidos.log"):
                return True
        except OSError:
            pass
    return False

def wait_until_log_open(process, what):
    deadline = time.time() + 60
    while not has_log_open(process):
        if process.poll() is not None:
            sys.exit("%s ended with %s before it opened the log" % (what, process.returncode))
        if time.time() > deadline:
            sys.exit("%s never opened the log" % what)
        time.sleep(0.01)

held = open(log_path, "r+b")
fcntl.lockf(held, fcntl.LOCK_EX)
waiting = start("error", "W1")
wait_until_log_open(waiting, "W1")
waiting.send_signal(signal.SIGTERM)
time.sleep(0.3)
if waiting.poll() is not None:
    sys.exit("a stop ended the report waiting for the lock: %s" % waiting.returncode)
fcntl.lockf(held, fcntl.LOCK_UN)
code = waiting.wait(timeout=60)
if code not in (1, -signal.SIGTERM):
    sys.exit("W1 ended with %s" % code)
now = reports()
if tag_of(now[-1], len(now) - 1) != b"W1":
    sys.exit("the stopped report is not in the log")

fcntl.lockf(held, fcntl.LOCK_EX)
began = time.time()
run("error", "W2", 60)  # returns while the lock is still held, after 10 seconds
now = reports(bounded=False)
if tag_of(now[-1], len(now) - 1) != b"W2":
    sys.exit("the report held up by the lock is not in the log")
fcntl.lockf(held, fcntl.LOCK_UN)
run("error", "W3")
now = reports()
if tag_of(now[-1], len(now) - 1) != b"W3":
    sys.exit("the next report is not in the log")
PY
}

# Another user and group for the cases of two users; a user needs no entry
# in the password file to own files or run a program.
as_user() {
  local user=$1 group=$2
  shift 2
  setpriv --reuid="$user" --regid="$group" --clear-groups "$@"
}
need_root_and_setpriv() {
  if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null; then
    echo "SKIP: two users need root and setpriv" >&2
    exit 77
  fi
}
need_pid_namespaces() {
  if [ "$(id -u)" -ne 0 ] || ! unshare -p -f --mount-proc true 2>/dev/null; then
    echo "SKIP: cannot start a process in a PID namespace of its own here" >&2
    exit 77
  fi
}
need_pause_lib() {
  [ -n "$pause_lib" ] || fail "no pause library given"
  cp "$pause_lib" "$work/pause_before.so"
  chmod 755 "$work/pause_before.so"
}

# Whether FILE is a whole document of N payments: well-formed XML whose
# group header counts N and holds N transactions.
whole_document_py='
import sys, xml.etree.ElementTree as tree

def check_whole(path, payments):
    try:
        root = tree.parse(path).getroot()
    except Exception as error:
        sys.exit("%s is not a whole XML document: %s" % (path, error))
    count = root.find(".//{*}GrpHdr/{*}NbOfTxs")
    if count is None or count.text != str(payments) or len(root.findall(".//{*}CdtTrfTxInf")) != payments:
        sys.exit("%s does not hold %d payments" % (path, payments))
'

# Another user plants a symbolic link as the output's name in a folder open
# to their group and not sticky, pointing at a file of the user's: the user's
# conversion is refused as for a read-only output, with nothing replaced (the
# file it names, a file a link to nowhere would make, the link itself). A
# link the user made is followed as ever: the file it names gets the XML.
planted_link() {
  need_root_and_setpriv
  local alice=65534 mallory=4242 team=4200
  local shared=$dir/bendras home=$work/alisa
  mkdir "$shared" "$home"
  chown root:$team "$shared"
  chmod 775 "$shared"
  chown $alice:$alice "$home"
  printf 'Alisos u\xc5\xbera\xc5\xa1ai' >"$home/notes.txt"
  chown $alice:$alice "$home/notes.txt"
  chmod 600 "$home/notes.txt"
  payments 3 >"$shared/birzelis.mokesis"
  chmod 644 "$shared/birzelis.mokesis"
  local before
  before=$(fingerprint "$home/notes.txt")
  as_user $mallory $team ln -s "$home/notes.txt" "$shared/birzelis.xml"
  run as_user $alice $team "$cli" bendras/birzelis.mokesis
  expect_refused "$cannot_write" "$home/notes.txt" "$before"
  [ "$(readlink "$shared/birzelis.xml")" = "$home/notes.txt" ] || fail "the planted link was replaced"
  # A planted link to a file that is not there: nothing is made there either.
  rm "$shared/birzelis.xml"
  as_user $mallory $team ln -s "$home/new.txt" "$shared/birzelis.xml"
  run as_user $alice $team "$cli" bendras/birzelis.mokesis
  expect_refused "$cannot_write" "$home/new.txt" none
  [ -L "$shared/birzelis.xml" ] || fail "the planted link to nowhere was replaced"
  # The user's own link.
  rm "$shared/birzelis.xml"
  as_user $alice $team ln -s "$home/notes.txt" "$shared/birzelis.xml"
  run as_user $alice $team "$cli" bendras/birzelis.mokesis
  [ "$rc" -eq 0 ] || [ "$rc" -eq 3 ] || fail "the user's own link: exit code $rc"
  grep -q "Sukurtas" "$work/stdout" || fail "the user's own link: no confirmation"
  [ -L "$shared/birzelis.xml" ] || fail "the user's own link was replaced by a file"
  python3 - "$home/notes.txt" <<PY || fail "the file the user's link names does not hold the document"
$whole_document_py
check_whole(sys.argv[1], 3)
PY
}

# Starts the program converting a.mokesis in a PID namespace of its own,
# behind three processes that have come and gone: its process id there names
# no process in the namespace of a run started next to it. The pause library
# holds it at the first call of PAUSE.
namespace_writer_py='
import fcntl, glob, os, subprocess, sys, time

def start_writer(cli, lib, folder, control, pause, named=False):
    env = dict(os.environ, LD_PRELOAD=lib, PERVEDRA_PAUSE_BEFORE=pause, PERVEDRA_PAUSE_DIR=control,
               PERVEDRA_NO_UNNAMED_FILES="1" if named else "0",
               ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0")
    return subprocess.Popen(["unshare", "-p", "-f", "--mount-proc", "sh", "-c", ": & : & : & wait; \"$0\" a.mokesis; exit $?",
                             cli], cwd=folder, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)

def wait_paused(process, control, what):
    deadline = time.time() + 120
    while not os.path.exists(os.path.join(control, "paused")):
        if process.poll() is not None:
            sys.exit("%s: the program ended with %s before it paused: %s" % (what, process.returncode, process.communicate()))
        if time.time() > deadline:
            sys.exit("%s: the program did not pause" % what)
        time.sleep(0.02)

def temporary_files(folder):
    return sorted(glob.glob(os.path.join(folder, ".pervedra-*")))

def converted(done):
    return done.returncode in (0, 3) and b"Sukurtas" in done.stdout
'

# A live conversion in another PID namespace, caught in the two moments when
# an older build left its temporary file unlocked: before its lock (just
# after the file was made) and between the file's close and its rename. A
# second conversion started meanwhile in a PID namespace of its own (where
# the first one's process id names nothing) must leave the file alone, and
# the first must end converted with its whole document. Between close and
# rename the file must still be locked. On a file system that cannot make a
# file without a name (NFS), the file is there unlocked for a moment before
# its lock: a run of another namespace leaves it all the same, as it is new.
namespace_gaps() {
  need_pid_namespaces
  need_pause_lib
  payments 5 >"$dir/a.mokesis"
  payments 3 >"$dir/b.mokesis"
  python3 - "$cli" "$work/pause_before.so" "$dir" "$work" <<PY || fail "a live conversion in another PID namespace lost its file"
$namespace_writer_py
$whole_document_py
cli, lib, folder, work = sys.argv[1:]
for pause, named in (("flock", False), ("rename", False), ("flock", True)):
    what = "before the lock, made with its name" if named else "before the lock" if pause == "flock" else "before the rename"
    control = os.path.join(work, "control-%s-%s" % (pause, named))
    os.mkdir(control)
    for name in ("a.xml", "b.xml"):
        if os.path.exists(os.path.join(folder, name)):
            os.unlink(os.path.join(folder, name))
    writer = start_writer(cli, lib, folder, control, pause, named)
    wait_paused(writer, control, what)
    pending = temporary_files(folder)
    if (named or pause == "rename") and len(pending) != 1:
        sys.exit("%s: %s, expected one temporary file" % (what, pending))
    if pause == "rename":
        with open(pending[0], "rb") as held:
            try:
                fcntl.flock(held, fcntl.LOCK_EX | fcntl.LOCK_NB)
                sys.exit("the temporary file is unlocked between its close and its rename")
            except BlockingIOError:
                pass
    other = subprocess.run(["unshare", "-p", "-f", "--mount-proc", cli, "b.mokesis"], cwd=folder,
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    if not converted(other):
        sys.exit("%s: the second conversion failed: %s %s" % (what, other.returncode, other.stderr))
    if temporary_files(folder) != pending:
        sys.exit("%s: the second conversion took %s" % (what, sorted(set(pending) - set(temporary_files(folder)))))
    open(os.path.join(control, "resume"), "w").close()
    out, err = writer.communicate(timeout=120)
    if writer.returncode not in (0, 3) or b"Sukurtas" not in out:
        sys.exit("%s: the first conversion failed: %s %s" % (what, writer.returncode, err.decode(errors="replace")))
    check_whole(os.path.join(folder, "a.xml"), 5)
    check_whole(os.path.join(folder, "b.xml"), 3)
    if temporary_files(folder):
        sys.exit("%s: left %s" % (what, temporary_files(folder)))
PY
}

# What the cleanup of leftovers removes, through the real program: the file
# of a conversion killed between the close and the rename (its process gone,
# in this very namespace), and a file of another machine or namespace, or an
# older build's, once a day old. It leaves, whatever their age: a file of
# another machine or an older build modified within the day (a process id
# there says nothing: another machine's unlocked file on a network share),
# one still locked, one of another owner (root's run and nobody's), a second
# name of a file (a hard link), a symbolic link and the file it names
# (elsewhere), a folder, the file of a process that runs, and a leftover
# outside the output's folder.
stale_cleanup() {
  need_root_and_setpriv
  need_pause_lib
  payments 3 >"$dir/a.mokesis"
  payments 3 >"$dir/b.mokesis"
  chmod 644 "$dir/a.mokesis" "$dir/b.mokesis"
  printf 'elsewhere' >"$work/outside.txt"
  python3 - "$cli" "$work/pause_before.so" "$dir" "$work" <<PY || fail "the cleanup removed the wrong files"
import fcntl, glob, os, re, signal, subprocess, sys, time
cli, lib, folder, work = sys.argv[1:]
control = os.path.join(work, "control")
os.mkdir(control)
env = dict(os.environ, LD_PRELOAD=lib, PERVEDRA_PAUSE_BEFORE="rename", PERVEDRA_PAUSE_DIR=control,
           ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0")
killed = subprocess.Popen([cli, "a.mokesis"], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
deadline = time.time() + 120
while not os.path.exists(os.path.join(control, "paused")):
    if killed.poll() is not None or time.time() > deadline:
        sys.exit("the conversion to be killed did not pause")
    time.sleep(0.02)
killed.kill()
killed.wait()
left = glob.glob(os.path.join(folder, ".pervedra-*"))
match = re.fullmatch(r"\.pervedra-([0-9a-f]{8})-(\d+)-1\.tmp", os.path.basename(left[0])) if len(left) == 1 else None
if not match:
    sys.exit("the killed conversion left %s" % left)
tag, dead = match.group(1), 2147483000  # above any process id the kernel gives
other_tag = "%08x" % (int(tag, 16) ^ 1)

def name(tag, process, count):
    return ".pervedra-%s-%d-%d.tmp" % (tag, process, count) if tag else ".pervedra-%d-%d.tmp" % (process, count)

def make(path, age_hours=0, owner=None):
    with open(path, "w") as f:
        f.write("payments")
    if owner is not None:
        os.chown(path, owner, owner)
    when = time.time() - age_hours * 3600
    os.utime(path, (when, when), follow_symlinks=False)
    return path

day = 25  # hours: older than a day
removed = [left[0], make(os.path.join(folder, name(other_tag, dead, 1)), day),
           make(os.path.join(folder, name(None, dead, 1)), day)]
kept = [make(os.path.join(folder, name(other_tag, dead, 2))),  # another machine, unlocked
        make(os.path.join(folder, name(other_tag, dead, 3)), 23),
        make(os.path.join(folder, name(None, dead, 2))),  # an older build's
        make(os.path.join(folder, name(tag, dead, 4)), day, owner=65534),
        make(os.path.join(folder, name(tag, os.getpid(), 1)), day)]  # this test runs
locked = make(os.path.join(folder, name(other_tag, dead, 5)), day)
kept.append(locked)
holder = open(locked, "rb")
fcntl.flock(holder, fcntl.LOCK_EX)
os.link(make(os.path.join(folder, "kita.txt")), os.path.join(folder, name(tag, dead, 6)))
os.utime(os.path.join(folder, name(tag, dead, 6)), (0, 0))
kept += [os.path.join(folder, "kita.txt"), os.path.join(folder, name(tag, dead, 6))]
os.symlink(os.path.join(work, "outside.txt"), os.path.join(folder, name(tag, dead, 7)))
os.utime(os.path.join(folder, name(tag, dead, 7)), (0, 0), follow_symlinks=False)
os.mkdir(os.path.join(folder, name(tag, dead, 8)))
kept += [os.path.join(folder, name(tag, dead, 7)), os.path.join(folder, name(tag, dead, 8)),
         make(os.path.join(work, name(tag, dead, 9)), day)]  # outside the output's folder

done = subprocess.run([cli, "b.mokesis"], cwd=folder, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
if done.returncode not in (0, 3):
    sys.exit("the conversion failed: %s %s" % (done.returncode, done.stderr))
holder.close()
for path in removed:
    if os.path.lexists(path):
        sys.exit("not removed: %s" % os.path.basename(path))
for path in kept:
    if not os.path.lexists(path):
        sys.exit("removed: %s" % os.path.basename(path))
if open(os.path.join(work, "outside.txt")).read() != "elsewhere" or open(os.path.join(folder, "kita.txt")).read() != "payments":
    sys.exit("a file behind a link was changed")

# Root's own leftover in a folder anyone may write: nobody's run leaves it.
roots = make(os.path.join(folder, name(tag, dead, 10)), day)
os.unlink(os.path.join(folder, "b.xml"))  # root's, which nobody may not replace
done = subprocess.run(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", cli, "b.mokesis"], cwd=folder,
                      stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
if done.returncode not in (0, 3):
    sys.exit("nobody's conversion failed: %s %s" % (done.returncode, done.stderr))
if not os.path.exists(roots):
    sys.exit("nobody's run removed root's leftover")
PY
}

# Eight conversions at once into one folder, half of them each in a PID
# namespace of its own (where root may make one), twice over: every one
# ends converted, every document is whole, nothing is left behind.
racing_runs() {
  local i
  for i in 1 2 3 4 5 6 7 8; do payments $((i * 150)) >"$dir/r$i.mokesis"; done
  local namespaces=0
  if [ "$(id -u)" -eq 0 ] && unshare -p -f --mount-proc true 2>/dev/null; then namespaces=1; fi
  python3 - "$cli" "$dir" "$namespaces" <<PY || fail "conversions racing in one folder lost something"
$whole_document_py
import glob, os, subprocess
cli, folder, namespaces = sys.argv[1], sys.argv[2], sys.argv[3] == "1"
for round in range(2):
    runs = []
    for i in range(1, 9):
        command = [cli, "r%d.mokesis" % i]
        if namespaces and i % 2 == 0:
            command = ["unshare", "-p", "-f", "--mount-proc"] + command
        runs.append(subprocess.Popen(command, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE))
    for i, run in enumerate(runs, 1):
        out, err = run.communicate(timeout=300)
        if run.returncode not in (0, 3) or b"Sukurtas" not in out:
            sys.exit("round %d, r%d: %s %s" % (round, i, run.returncode, err.decode(errors="replace")))
    for i in range(1, 9):
        check_whole(os.path.join(folder, "r%d.xml" % i), i * 150)
    if glob.glob(os.path.join(folder, ".pervedra-*")):
        sys.exit("round %d left %s" % (round, glob.glob(os.path.join(folder, ".pervedra-*"))))
PY
}

"$case_name"
echo "ok: $case_name"

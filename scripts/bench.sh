#!/usr/bin/env bash
# The conversion against its floor and its peer, side by side in one run.
#
#   scripts/bench.sh [--sizes "1000 10000 100000 1000000"] [--rounds N] [--dir DIR] [--micro] [--peer-1m]
#   scripts/bench.sh --large [--dir DIR]
#   scripts/bench.sh --disk [--sizes LIST] [--rounds N] [--dir DIR]
#
# For each size, payment files made by bench/make_payments.py are converted by
# pervedra-cli (A), the floor (B: bench/floor.cpp reads the same input and
# writes the same number of bytes with plain read() and write(), timed as a
# whole process), and the
# lxml peer (C: bench/peer_lxml.py builds the same document from the same
# payments with lxml), in the order
# A B C A B C ... so that a noisy machine hurts all three alike. Each run is
# timed by bench/timed.cpp: wall time, CPU time (user + system) and peak
# resident memory, the figures /usr/bin/time -v gives, to the microsecond. The table gives medians, output MB/s, the per-payment cost and the
# medians of the per-round ratios. At 1,000,000 the peer is left out (it takes
# minutes and 11 GB there); --peer-1m runs it once. Beside the conversion,
# the bank check alone (pervedra-cli --check: the same reading, the rules,
# nothing written) is timed in each round: its row "check", and its cost as
# a share of the conversion's in the ratios (check/pervedra). And a payroll
# of the same size (make_payments.py --one-payer: the same lines, one payer
# and one date) is converted as usual (row "payroll") and as salaries
# (pervedra-cli --salary, one block of every payment: row "salary"), each
# round; the ratio salary/payroll is the salary conversion's cost beside the
# default one of the same file.
#
# The floor is also measured as bench/floor_total.c measures it: only the
# reading of the payment file and the writing of the document's bytes,
# prepared in memory beforehand, timed inside the program (its printed
# total), without the start and end of a process. A user waits for the
# whole pervedra-cli process: the ratio pervedra/floor-total (its wall time
# to that total) charges it everything the floor leaves out, beside the
# ratio to the whole-process floor.
#
# The files go to DIR, by default a folder on tmpfs (/dev/shm) when it has
# room, so that the disk's write-back speed, which is the same for all three,
# does not hide their cost; --dir puts them on a disk.
#
# --disk puts the files on a local disk (DIR, by default under $TMPDIR or
# /tmp) and runs the floor a second time with --fsync in place of the peer:
# the conversion flushes its file to the disk before it replaces the target,
# so the floor that does the same shows what durability costs beside the
# compute.
#
# Where valgrind is present, the instructions a payment costs follow the
# table: the conversion of 20,000 payments counted by callgrind, in all and
# by part (reading the file, the group header's totals, the bank check, which
# runs beside the blocks on a thread of its own, the blocks, the rest). Unlike times, the counts do not depend on the
# machine's load.
#
# --micro also runs the routine benchmarks (bench/micro.cpp).
# --large runs the robustness cases by hand: a payment file of 1 GB, and a
# single line of 100 MB; each must convert or end in a clean report, never crash.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
# Debian's Python: the peer needs its python3-lxml.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
make_payments() { "$python" "$root/bench/make_payments.py" "$@"; }
# Payment files are kept between runs under a name that carries the
# generator's checksum, so a changed generator never meets an old file.
data=p$(sha256sum "$root/bench/make_payments.py" | cut -c1-8)
sizes="1000 10000 100000 1000000"
rounds=""
dir=""
micro=0
large=0
peer1m=0
disk=0
while [ $# -gt 0 ]; do
  case $1 in
    --sizes) sizes=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    --micro) micro=1; shift ;;
    --large) large=1; shift ;;
    --peer-1m) peer1m=1; shift ;;
    --disk) disk=1; shift ;;
    *) echo "usage: scripts/bench.sh [--sizes LIST] [--rounds N] [--dir DIR] [--micro] [--disk] | --large [--dir DIR]" >&2; exit 2 ;;
  esac
done

build=build/bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPERVEDRA_BENCH=ON -DPERVEDRA_WERROR=OFF >/dev/null
cmake --build "$build" -j2 --target pervedra-cli pervedra-floor pervedra-floor-total pervedra-timed pervedra-bench >/dev/null
cli=$root/$build/app/pervedra-cli
floor=$root/$build/bench/pervedra-floor
floortotal=$root/$build/bench/pervedra-floor-total
timer=$root/$build/bench/pervedra-timed

if [ -z "$dir" ] && [ "$disk" = 1 ]; then
  dir=${TMPDIR:-/tmp}/pervedra-disk
elif [ -z "$dir" ] && [ "$large" = 1 ]; then
  dir=${TMPDIR:-/tmp}/pervedra-large  # gigabytes: on a disk, not in memory
elif [ -z "$dir" ]; then
  if [ -d /dev/shm ] && [ "$(df -Pk /dev/shm | awk 'NR == 2 { print $4 }')" -gt 4000000 ]; then
    dir=/dev/shm/pervedra-bench
  else
    dir=${TMPDIR:-/tmp}/pervedra-bench
  fi
fi
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
echo "files in $dir ($(df -P "$dir" | awk 'NR == 2 { print $1 }')); $(nproc) CPUs; load $(cut -d' ' -f1-3 /proc/loadavg)"
if [ "$disk" = 1 ] && [ "$(stat -f -c %T "$dir")" = tmpfs ]; then
  echo "--disk: $dir is in memory (tmpfs), not on a disk" >&2
  exit 2
fi

# timed OUT CMD...: runs CMD, appends "wall cpu peak_kb" to OUT; a failed run stops the benchmark.
timed() {
  local out=$1 err
  shift
  err=$(mktemp)
  if ! "$timer" "$@" >>"$out" 2>"$err"; then
    echo "failed: $*" >&2
    cat "$err" >&2
    exit 1
  fi
  rm -f "$err"
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# column N of FILE, median
col() { awk -v c="$2" '{ print $c }' "$1" | median; }
# median over rounds of column N of A divided by column N of B
ratio() { paste -d' ' "$1" "$2" | awk -v c="$3" '{ n = $(c); d = $(c + 3); if (d > 0) print n / d }' | median; }
# median over rounds of B / A (how many times faster A is than B)
speedup() { ratio "$2" "$1" "$3"; }

if [ "$large" = 1 ]; then
  echo "== large inputs (by hand; each must convert or end in a clean report)"
  one() {
    local name=$1 file=$2 rc=0
    rm -f "${file%.*}.xml"
    /usr/bin/time -f '%e s wall, %U s user, %S s system, %M KB peak' -o "$dir/$name.time" \
      "$cli" "$file" >"$dir/$name.out" 2>"$dir/$name.err" || rc=$?
    local size=0
    [ -f "${file%.*}.xml" ] && size=$(stat -c %s "${file%.*}.xml")
    echo "$name: exit $rc, output $size bytes, $(cat "$dir/$name.time")"
    sed 's/^/  /' "$dir/$name.out" "$dir/$name.err" | head -5
    case $rc in 0|2) ;; *) echo "$name: the conversion did not end cleanly" >&2; return 1 ;; esac
    # xmllint takes minutes past a few GB; the fuzz target checks well-formedness at scale.
    if [ "$rc" = 0 ] && [ "$size" -lt 2000000000 ] && command -v xmllint >/dev/null; then
      xmllint --huge --noout --stream "${file%.*}.xml" && echo "  well-formed"
    fi
    rm -f "${file%.*}.xml"
  }
  # About 215 bytes a line: 5,000,000 lines make a file of 1 GB.
  [ -f "$dir/gigabyte.mokesis" ] || make_payments 5000000 "$dir/gigabyte.mokesis"
  echo "gigabyte.mokesis: $(stat -c %s "$dir/gigabyte.mokesis") bytes"
  one gigabyte "$dir/gigabyte.mokesis"
  rm -f "$dir/gigabyte.mokesis"
  # One payment line whose purpose (field 24) is 100 MB long; written to 140 characters.
  LC_ALL=C awk 'BEGIN { printf "DOC1\t\t20261215\t\tLT01\tName\t\t\t\t\t\t\tLT02\tCreditor\t\t\t\t\t\t\t100\tEUR\t\t"
    s = "x"; while (length(s) < 100 * 1024 * 1024) s = s s; printf "%s\t\r\n", substr(s, 1, 100 * 1024 * 1024) }' \
    >"$dir/longline.mokesis"
  echo "longline.mokesis: $(stat -c %s "$dir/longline.mokesis") bytes"
  one longline "$dir/longline.mokesis"
  # One line of 100 MB with no tab at all: not a payment line.
  head -c $((100 * 1024 * 1024)) /dev/zero | tr '\0' 'y' >"$dir/notabs.mokesis"
  one notabs "$dir/notabs.mokesis"
  rm -f "$dir/longline.mokesis" "$dir/notabs.mokesis"
  exit 0
fi

printf '%-9s %-6s %9s %9s %9s %9s %8s %9s\n' payments tool wall_s cpu_s peak_MB out_MB MB/s us/paymt
summary=()
for n in $sizes; do
  input=$dir/$data-$n.mokesis
  [ -f "$input" ] || make_payments "$n" "$input"
  payroll=$dir/$data-payroll-$n.mokesis
  [ -f "$payroll" ] || make_payments --one-payer "$n" "$payroll"
  r=$rounds
  if [ -z "$r" ]; then
    if [ "$n" -le 10000 ]; then r=7; elif [ "$n" -le 100000 ]; then r=3; else r=2; fi
  fi
  a=$dir/a$n.times b=$dir/b$n.times c=$dir/c$n.times k=$dir/k$n.times p=$dir/p$n.times s=$dir/s$n.times t=$dir/t$n.times
  : >"$a"; : >"$b"; : >"$c"; : >"$k"; : >"$p"; : >"$s"; : >"$t"
  for ((i = 1; i <= r; i++)); do
    timed "$a" "$cli" "$input"
    timed "$k" "$cli" --check "$input"  # the bank check alone: read and check, nothing written
    # Each into no file of that name: replacing the other's output would
    # charge the one to free its pages (1.5 GB at a million payments).
    rm -f "${payroll%.*}.xml"
    timed "$p" "$cli" "$payroll"
    rm -f "${payroll%.*}.xml"
    timed "$s" "$cli" --salary "$payroll"
    bytes=$(stat -c %s "${input%.*}.xml")
    timed "$b" "$floor" "$input" "$dir/floor$n.xml" "$bytes"
    # The document just converted is the bytes it writes; its first figure is the timed part.
    "$floortotal" "${input%.*}.xml" "$input" "$dir/floor$n.xml" >>"$t"
    if [ "$disk" = 1 ]; then timed "$c" "$floor" "$input" "$dir/floor$n.xml" "$bytes" --fsync
    elif [ "$n" -lt 1000000 ] || { [ "$peer1m" = 1 ] && [ "$i" = 1 ]; }; then timed "$c" "$python" "$root/bench/peer_lxml.py" "$n" "$dir/peer$n.xml"; fi
  done
  peerbytes=$(stat -c %s "$dir/peer$n.xml" 2>/dev/null || echo 0)
  [ "$disk" = 1 ] && peerbytes=$bytes
  tools="a b c"
  [ -s "$c" ] || tools="a b"
  for tool in $tools; do
    f=$dir/$tool$n.times
    name=$([ $tool = a ] && echo pervedra || { [ $tool = b ] && echo floor || echo lxml; })
    [ "$disk" = 1 ] && [ $tool = c ] && name=fsync
    out=$([ $tool = c ] && echo "$peerbytes" || echo "$bytes")
    wall=$(col "$f" 1) cpu=$(col "$f" 2) peak=$(col "$f" 3)
    printf '%-9s %-6s %9.3f %9.3f %9.1f %9.1f %8.0f %9.2f\n' "$n" "$name" "$wall" "$cpu" "$(echo "$peak / 1024" | bc -l)" \
      "$(echo "$out / 1000000" | bc -l)" "$(echo "$out / 1000000 / $wall" | bc -l)" "$(echo "$cpu * 1000000 / $n" | bc -l)"
  done
  printf '%-9s %-6s %9.3f %9s %9s %9s %8s %9s\n' "$n" ftotal "$(col "$t" 1)" - - - - -
  printf '%-9s %-6s %9.3f %9.3f %9.1f %9s %8s %9.2f\n' "$n" check "$(col "$k" 1)" "$(col "$k" 2)" \
    "$(echo "$(col "$k" 3) / 1024" | bc -l)" - - "$(echo "$(col "$k" 2) * 1000000 / $n" | bc -l)"
  for tool in p s; do
    f=$dir/$tool$n.times
    printf '%-9s %-7s%9.3f %9.3f %9.1f %9s %8s %9.2f\n' "$n" "$([ $tool = p ] && echo payroll || echo salary)" \
      "$(col "$f" 1)" "$(col "$f" 2)" "$(echo "$(col "$f" 3) / 1024" | bc -l)" - - "$(echo "$(col "$f" 2) * 1000000 / $n" | bc -l)"
  done
  # Ratios only over rounds where the peer ran.
  pr=$(wc -l <"$c")
  head -n "$pr" "$a" >"$a.peer"
  peer="lxml not run"
  [ "$pr" -gt 0 ] && peer=$(printf 'lxml/pervedra x%6.1f wall x%6.1f cpu (%s rounds)' \
    "$(speedup "$a.peer" "$c" 1)" "$(speedup "$a.peer" "$c" 2)" "$pr")
  [ "$disk" = 1 ] && peer=$(printf 'pervedra/floor+fsync x%5.2f wall x%5.2f cpu' "$(ratio "$a" "$c" 1)" "$(ratio "$a" "$c" 2)")
  summary+=("$(printf '%-9s pervedra/floor x%5.2f wall x%5.2f cpu | pervedra/floor-total x%5.2f wall | %s | peak/output x%4.2f | check/pervedra x%5.3f wall x%5.3f cpu | salary/payroll x%5.3f wall x%5.3f cpu' \
    "$n" "$(ratio "$a" "$b" 1)" "$(ratio "$a" "$b" 2)" "$(ratio "$a" "$t" 1)" "$peer" "$(echo "$(col "$a" 3) * 1024 / $bytes" | bc -l)" \
    "$(ratio "$k" "$a" 1)" "$(ratio "$k" "$a" 2)" "$(ratio "$s" "$p" 1)" "$(ratio "$s" "$p" 2)")")
  rm -f "${input%.*}.xml" "${payroll%.*}.xml" "$dir/floor$n.xml" "$dir/peer$n.xml" "$a.peer"
done
echo
echo "medians of per-round ratios:"
printf '%s\n' "${summary[@]}"

# instructions N: the conversion of N payments under callgrind, per payment
# in all and by part.
instructions() {
  local n=$1 input=$dir/$data-$1.mokesis out=$dir/callgrind.out
  [ -f "$input" ] || make_payments "$n" "$input"
  valgrind --tool=callgrind --callgrind-out-file="$out" "$cli" "$input" >/dev/null 2>&1 || {
    echo "callgrind failed" >&2
    return 1
  }
  callgrind_annotate --inclusive=yes "$out" 2>/dev/null | awk -v n="$n" '
    { gsub(",", "", $1) }
    /PROGRAM TOTALS/ { total = $1 }
    /pervedra::MOKESISLINES\(/ && !read { read = $1 }
    /pervedra::totalsOf\(/ && !totals { totals = $1 }
    /pervedra::checkPayments\(/ && !check { check = $1 }
    /pervedra::DocumentText::appendBlock\(/ && !blocks { blocks = $1 }
    END {
      rest = total - read - totals - check - blocks
      printf "instructions per payment (callgrind, %d payments): %.0f = read %.0f + header totals %.0f + check %.0f + blocks %.0f + rest %.0f\n",
        n, total / n, read / n, totals / n, check / n, blocks / n, rest / n
    }'
  rm -f "$out" "${input%.*}.xml"
}
if command -v valgrind >/dev/null && command -v callgrind_annotate >/dev/null; then
  echo
  instructions 20000
fi

if [ "$micro" = 1 ]; then
  echo
  "$build/bench/pervedra-bench" --benchmark_min_time=0.2
fi

#!/usr/bin/env bash
# Two builds of pervedra-cli, old and new, on the same payment files: every
# byte of the XML, the standard output and error and the exit code must be
# the same, in both formats, as salaries and for the bank check alone. The
# new build runs twice: as it is (the check beside the blocks, on a thread
# of its own) and with PERVEDRA_THREADS=1 (everything on one thread, as on
# a machine of one core). Run by hand beside a change that must not alter
# what the user gets (a faster way to the same document):
#
#   scripts/compare-conversions.sh OLD_CLI NEW_CLI [SIZES]
#
# The files: those of bench/make_payments.py (SIZES, by default "1 1000
# 30000"), each also spoiled by scripts/mutate_payments.py in several ways,
# one of them saved as UTF-8, a payroll of one payer (--one-payer) of the
# largest size, and a file with no payment line. The clock is
# set to one second (faketime) and the milliseconds of the time stamps
# (MsgId, CreDtTm, the stamp at the front of each PmtInfId), which no run
# repeats, are masked; the PmtInfId's count after the stamp is compared.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
old=$(realpath "$1")
new=$(realpath "$2")
sizes=${3:-"1 1000 30000"}
python=/usr/bin/python3
[ -x "$python" ] || python=python3
command -v faketime >/dev/null || { echo "compare-conversions: needs faketime" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/pervedra-compare-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/files"
for n in $sizes; do
  "$python" bench/make_payments.py "$n" "$work/files/made$n.mokesis"
  for seed in 1 2 3; do
    "$python" scripts/mutate_payments.py "$work/files/made$n.mokesis" "$work/files/spoilt$n-$seed.mokesis" "$seed"
  done
done
last=$(set -- $sizes; eval echo "\${$#}")
"$python" bench/make_payments.py --one-payer "$last" "$work/files/payroll$last.mokesis"
{ printf '\xEF\xBB\xBF'; iconv -f CP1257 -t UTF-8 "$work/files/spoilt$last-1.mokesis"; } >"$work/files/utf8.mokesis"
printf 'not\ta payment file\r\n' >"$work/files/none.mokesis"

# run BINARY DIR FILE ARGS...: converts FILE inside DIR, records what it gave.
# PERVEDRA_THREADS passes through from the caller.
run() {
  local cli=$1 dir=$2 file=$3
  shift 3
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$work/files/$file" "$dir/"
  local rc=0
  (cd "$dir" && faketime '2026-06-01 12:00:00' "$cli" "$@" "$file" >stdout 2>stderr) || rc=$?
  echo "$rc" >"$dir/rc"
  local xml=$dir/${file%.*}.xml
  if [ -f "$xml" ]; then
    LC_ALL=C sed -E 's#<(MsgId|PmtInfId)>[0-9]{17}#<\1>STAMP#; s#<CreDtTm>[^<]*<#<CreDtTm>STAMP<#' "$xml" >"$xml.masked"
    rm "$xml"
  fi
}

compared=0 differ=0
# same WHAT: the old run's record against the new one's.
same() {
  compared=$((compared + 1))
  if ! diff -r "$work/old" "$work/new" >/dev/null; then
    differ=$((differ + 1))
    echo "DIFFERENT: $*" >&2
    diff -r "$work/old" "$work/new" | head -20 >&2 || true
  fi
}
for file in $(cd "$work/files" && ls); do
  for args in "--format=03" "--format=09" "--format=03 --check" "--format=09 --check" \
    "--format=03 --salary" "--format=09 --salary"; do
    # shellcheck disable=SC2086
    run "$old" "$work/old" "$file" $args
    # shellcheck disable=SC2086
    run "$new" "$work/new" "$file" $args
    same "$file $args"
    # shellcheck disable=SC2086
    PERVEDRA_THREADS=1 run "$new" "$work/new" "$file" $args
    same "$file $args, one thread"
  done
done
echo "compared $compared runs of $(ls "$work/files" | wc -l) files: $differ differ"
[ "$differ" = 0 ]

#!/usr/bin/env bash
# The benchmark's own data, checked cheaply on 200 payments:
#
#   bench_data_test.sh generator|peer PYTHON CLI SCHEMA BENCH_DIR
#
# generator: bench/make_payments.py writes a payment file (200 lines of 25
#   fields, CR LF, the same bytes on every run, the first lines the same for
#   a smaller N, IBANs and RF references whose check digits hold) that
#   pervedra-cli converts into a file the official schema accepts, with every
#   shape a payment can take: persons and organisations, customer
#   identifiers, ultimate parties, structured and free remittance texts.
# peer: bench/peer_lxml.py builds a document the schema accepts, and it holds
#   the same elements and texts as pervedra-cli's conversion of the generated
#   file (time stamps aside), so the benchmark compares the same work.
# Exit 77 (skipped) when the peer's Python has no lxml.
set -euo pipefail
mode=$1 python=$2 cli=$3 schema=$4 bench=$5
n=200

work=$(mktemp -d "${TMPDIR:-/tmp}/pervedra-bench-data-XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL [$mode]: $*" >&2
  exit 1
}

"$python" "$bench/make_payments.py" "$n" "$work/p.mokesis" || fail "the generator failed"
"$cli" "$work/p.mokesis" >"$work/stdout" 2>"$work/stderr" || fail "pervedra-cli failed: $(cat "$work/stderr")"
xmllint --noout --schema "$schema" "$work/p.xml" 2>"$work/xmllint" || fail "schema: $(head -5 "$work/xmllint")"

# (mawk, Debian's awk, knows no {n} in patterns.)
# Mod 97 of a text whose letters count as 10..35, digit by digit (the number
# is too long for awk's doubles); 1 for a valid IBAN or RF reference once its
# first four characters are moved to the end.
mod97='function mod97(s,   i, c, r) { r = 0
  for (i = 1; i <= length(s); i++) { c = substr(s, i, 1)
    r = (c ~ /[0-9]/) ? (r * 10 + c) % 97 : (r * 100 + index("ABCDEFGHIJKLMNOPQRSTUVWXYZ", c) + 9) % 97 }
  return r }
function rotated(s) { return substr(s, 5) substr(s, 1, 4) }'

case $mode in
generator)
  [ "$(wc -l <"$work/p.mokesis")" = "$n" ] || fail "not $n lines"
  LC_ALL=C awk -F'\t' '!/\r$/ || NF != 25 { print "line " NR ": " NF " fields or no CR LF"; bad = 1 } END { exit bad }' \
    "$work/p.mokesis" || fail "line shape"
  LC_ALL=C awk -F'\t' "$mod97"'
    { for (f = 5; f <= 13; f += 8) if ($f !~ /^LT[0-9]+$/ || length($f) != 20 || mod97(rotated($f)) != 1) { print "line " NR ": IBAN " $f; bad = 1 }
      if ($23 != "" && ($23 !~ /^RF[0-9][0-9][0-9A-Z]+$/ || length($23) > 25 || mod97(rotated($23)) != 1)) { print "line " NR ": reference " $23; bad = 1 } }
    END { exit bad }' "$work/p.mokesis" || fail "check digits"

  "$python" "$bench/make_payments.py" "$n" "$work/again.mokesis"
  cmp -s "$work/p.mokesis" "$work/again.mokesis" || fail "two runs for the same N differ"
  "$python" "$bench/make_payments.py" 50 "$work/short.mokesis"
  head -n 50 "$work/p.mokesis" | cmp -s - "$work/short.mokesis" || fail "N=50 is not the first 50 lines of N=200"

  # Each shape at least once: NIDN only when the generated personal codes
  # pass the conversion's own check.
  for shape in '<PrvtId>' '<OrgId>' '<Cd>NIDN</Cd>' '<Cd>COID</Cd>' '<Cd>CUST</Cd>' '<UltmtDbtr>' '<UltmtCdtr>' \
    '<Cd>SCOR</Cd>' '<Ustrd>' 'Ccy="EUR"' 'ė' 'š' 'ž' 'ų'; do
    grep -qF "$shape" "$work/p.xml" || fail "no $shape in the converted file"
  done
  [ "$(grep -c '<PmtInf>' "$work/p.xml")" = "$n" ] || fail "not $n payment blocks"
  ;;
peer)
  "$python" -c 'import lxml' 2>/dev/null || { echo "no lxml for $python: skipped"; exit 77; }
  "$python" "$bench/peer_lxml.py" "$n" "$work/peer.xml" 2>"$work/timings" || fail "the peer failed: $(cat "$work/timings")"
  grep -q '"build"' "$work/timings" || fail "no phase timings: $(cat "$work/timings")"
  [ "$(head -c 3 "$work/peer.xml" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "no byte-order mark"
  xmllint --noout --schema "$schema" "$work/peer.xml" 2>"$work/xmllint" || fail "schema: $(head -5 "$work/xmllint")"
  # Canonical forms, without the three texts that carry the time of the run.
  canonical() { xmllint --c14n "$1" | sed -E 's#<(MsgId|CreDtTm|PmtInfId)>[^<]*</#<\1></#'; }
  canonical "$work/p.xml" >"$work/p.c14n"
  canonical "$work/peer.xml" >"$work/peer.c14n"
  diff "$work/p.c14n" "$work/peer.c14n" >"$work/diff" || fail "the peer's document differs: $(head -20 "$work/diff")"
  ;;
*) fail "unknown mode" ;;
esac
echo "ok"

#!/usr/bin/env bash
# Signs the release with a throw-away certificate authority and checks the
# four Authenticode signatures (both programs, the uninstaller inside the
# installer, the installer), as a distributor's signed build would make them:
#   check_signing.sh BUILD VERSION EPOCH WORK WINE DRIVER FIXTURES INSTALLER_PREFIX_SH
# BUILD is the Windows cross build whose target 'package' has been built; its
# programs are signed as they are, by packaging them again (no compiling).
# EPOCH is its time stamp (SOURCE_DATE_EPOCH), which the signatures carry.
# The X display and Wine prefix come from scripts/with-xvfb.sh around ctest.
set -euo pipefail
build=$1 version=$2 epoch=$3 work=$4 wine=$5 driver=$6 fixtures=$7 installer_prefix=$8
zip=pervedra-$version-win64.zip setup=pervedra-$version-setup.exe
rm -rf "$work"
mkdir -p "$work/bin"
cd "$work"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# --- A certificate authority and a code-signing certificate of its own, valid
# from a day before the commit's time, which the signatures carry.
make_ca() { # NAME
  faketime "@$((epoch - 86400))" openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=$1" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
    -keyout "$1.key" -out "$1.pem" 2>/dev/null
}
make_ca "Pervedra Test CA"
make_ca "Another CA"
password='pass word; $(not a command) "quoted"'
printf '%s' "$password" >password.txt
chmod 600 password.txt
faketime "@$((epoch - 86400))" openssl req -newkey rsa:2048 -nodes -subj "/CN=Pervedra Test Publisher" \
  -keyout signer.key -out signer.csr 2>/dev/null
printf 'extendedKeyUsage=codeSigning\nkeyUsage=critical,digitalSignature\n' >signer.ext
faketime "@$((epoch - 86400))" openssl x509 -req -in signer.csr -CA "Pervedra Test CA.pem" \
  -CAkey "Pervedra Test CA.key" -CAcreateserial -days 3650 -extfile signer.ext -out signer.pem 2>/dev/null
openssl pkcs12 -export -inkey signer.key -in signer.pem -certfile "Pervedra Test CA.pem" \
  -passout file:password.txt -out signer.pfx

# --- osslsigncode behind a shim that records its arguments: the password must
# be on none of them (any user can read a command line in /proc).
real_osslsigncode=$(command -v osslsigncode)
cat >bin/osslsigncode <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>"$work/osslsigncode-arguments.log"
exec "$real_osslsigncode" "\$@"
EOF
chmod +x bin/osslsigncode

# --- Two signed packages: password in the environment, password in a file.
package_signed() { # FOLDER VARIABLE=VALUE...
  local folder=$1
  shift
  env PATH="$work/bin:$PATH" PERVEDRA_SIGN_PKCS12="$work/signer.pfx" "$@" \
    cpack --config "$build/CPackConfig.cmake" -B "$work/$folder" >"$work/$folder.log" 2>&1 ||
    { cat "$work/$folder.log" >&2; fail "cpack signed ($folder)"; return; }
  if grep -q "Not signed" "$work/$folder.log"; then fail "$folder: the signed build says it does not sign"; fi
}
package_signed signed-env PERVEDRA_SIGN_PASSWORD="$password"
package_signed signed-file PERVEDRA_SIGN_PASSWORD_FILE="$work/password.txt"
signed=$work/signed-env
if [ $failures -ne 0 ]; then exit 1; fi

if grep -qF "$password" osslsigncode-arguments.log; then fail "the password was on osslsigncode's command line"; fi
# Two programs for each of the two packages, the uninstaller, the installer.
signings=$(grep -c "^sign " osslsigncode-arguments.log)
[ "$signings" = 12 ] || fail "osslsigncode signed $signings times for two packages, not 6 each"

# Without a time-stamp server a signed build is reproducible too.
for name in "$zip" "$setup" SHA256SUMS; do
  cmp -s "signed-env/$name" "signed-file/$name" || fail "two signed builds differ in $name"
done
(cd "$signed" && sha256sum --quiet -c SHA256SUMS) || fail "sha256sum -c SHA256SUMS of the signed packages"

# --- The four signatures, checked against the test authority.
mkdir unpacked
(cd unpacked && cmake -E tar xf "$signed/$zip")
# The uninstaller exists only inside the installer: install silently into a
# new Wine prefix of its own and take the one it writes.
bash "$installer_prefix" "$work/installed" "$wine" "$signed/$setup" /S '/D=C:\Pervedra' >/dev/null 2>&1 ||
  fail "the signed installer did not install"
installed=$work/installed/wineprefix/drive_c/Pervedra
signed_files=("$work/unpacked/pervedra.exe" "$work/unpacked/pervedra-cli.exe" "$installed/uninstall.exe" "$signed/$setup")
verify() { # FILE CA
  osslsigncode verify -CAfile "$2" -in "$1" >"$work/verify.log" 2>&1
}
for file in "${signed_files[@]}"; do
  if verify "$file" "Pervedra Test CA.pem"; then
    grep -q "Subject: /CN=Pervedra Test Publisher" verify.log || fail "$file: not signed by the test publisher"
    grep -qi "message digest algorithm *: *sha256" verify.log || fail "$file: not a SHA-256 signature"
    echo "signature accepted: ${file##*/}"
  else
    cat verify.log >&2
    fail "$file: the signature was not accepted"
  fi
  verify "$file" "Another CA.pem" && fail "$file: accepted against an authority that did not issue it"
  # One byte changed in the middle of the file breaks the signature.
  cp "$file" tampered.exe
  size=$(stat -c %s tampered.exe)
  byte=$(od -An -tu1 -j $((size / 2)) -N1 tampered.exe | tr -d ' ')
  printf "$(printf '\\%03o' $(((byte + 1) % 256)))" |
    dd of=tampered.exe bs=1 seek=$((size / 2)) conv=notrunc status=none
  verify tampered.exe "Pervedra Test CA.pem" && fail "${file##*/} with one byte changed still verifies"
done
for name in pervedra.exe pervedra-cli.exe; do
  cmp -s "unpacked/$name" "$installed/$name" || fail "the installer's $name is not the archive's"
  # The signature adds a few KB: the signed program stays under 1 MiB too.
  size=$(stat -c %s "unpacked/$name")
  [ "$size" -lt 1048576 ] || fail "the signed $name has $size bytes, 1 MiB or more"
  echo "signed $name: $size bytes"
  # A verifier's way: the signature removed gives the unsigned program.
  osslsigncode remove-signature -in "unpacked/$name" -out "stripped-$name" >/dev/null
  cmp -s "stripped-$name" "$build/app/$name" ||
    fail "$name with its signature removed is not the unsigned $name of $build"
done

# --- The signed programs under Wine: the dialog's conversion, the cautions in
# the dialog and from the console program, and the console's conversions.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
unpacked=$work/unpacked
"$wine" "$driver" convert "$unpacked/pervedra.exe" "$fixtures" "$work/wine-convert" || fail "wine convert, signed"
"$wine" "$driver" convert-cautions "$unpacked/pervedra.exe" "$fixtures" "$work/wine-convert-cautions" \
  "$unpacked/pervedra-cli.exe" || fail "wine convert-cautions, signed"
"$wine" "$driver" cli-stamps "$unpacked/pervedra-cli.exe" "$fixtures" "$work/wine-cli-stamps" ||
  fail "wine cli-stamps, signed"

if [ $failures -ne 0 ]; then
  echo "check_signing: $failures failures" >&2
  exit 1
fi
echo "check_signing: four signatures accepted, tampering refused, signed programs pass under Wine"

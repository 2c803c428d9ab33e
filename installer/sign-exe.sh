#!/usr/bin/env bash
# Signs a Windows program in place with Authenticode (SHA-256, Debian's
# osslsigncode), with the distributor's code-signing certificate:
#   sign-exe.sh EPOCH FILE
# PERVEDRA_SIGN_PKCS12        the certificate and its key (.pfx/.p12)
# PERVEDRA_SIGN_PASSWORD      its password, or
# PERVEDRA_SIGN_PASSWORD_FILE a file that holds it
# PERVEDRA_SIGN_TIMESTAMP_URL an RFC 3161 time-stamp server (optional)
# The password never reaches a command line, which anyone on the machine can
# read in /proc: osslsigncode reads it from the file or from a pipe.
# Without a time-stamp server the signature carries EPOCH (the commit's time)
# as its signing time, so that signing the same program twice gives the same
# bytes; a time-stamp server's answer differs on every call.
set -euo pipefail
epoch=$1 file=$2
: "${PERVEDRA_SIGN_PKCS12:?sign-exe.sh: PERVEDRA_SIGN_PKCS12 names no certificate}"
args=(sign -pkcs12 "$PERVEDRA_SIGN_PKCS12" -h sha256 -n Pervedra)
if [ -n "${PERVEDRA_SIGN_TIMESTAMP_URL:-}" ]; then
  args+=(-ts "$PERVEDRA_SIGN_TIMESTAMP_URL")
else
  args+=(-time "$epoch")
fi
signed=$file.signed
rm -f "$signed"
trap 'rm -f "$signed"' EXIT
if [ -n "${PERVEDRA_SIGN_PASSWORD_FILE:-}" ]; then
  env -u PERVEDRA_SIGN_PASSWORD osslsigncode "${args[@]}" -readpass "$PERVEDRA_SIGN_PASSWORD_FILE" \
    -in "$file" -out "$signed" >/dev/null
elif [ -n "${PERVEDRA_SIGN_PASSWORD+set}" ]; then
  # printf is built into bash: the password is no process's argument;
  # /dev/stdin, not "-", which osslsigncode 2.5 (Debian 12) takes for a file name.
  printf '%s' "$PERVEDRA_SIGN_PASSWORD" |
    env -u PERVEDRA_SIGN_PASSWORD osslsigncode "${args[@]}" -readpass /dev/stdin -in "$file" -out "$signed" >/dev/null
else
  osslsigncode "${args[@]}" -in "$file" -out "$signed" >/dev/null
fi
mv -f "$signed" "$file"
echo "signed $file"

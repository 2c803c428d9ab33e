#!/usr/bin/env bash
# Runs a Windows program under Wine in a new, empty Wine prefix of its own:
# the installer tests start as on a computer where Pervedra was never
# installed, and what they install and remove touches no other test.
#   installer_prefix.sh FOLDER WINE PROGRAM [ARGUMENT...]
# FOLDER is made anew, with the prefix in FOLDER/wineprefix (the program's
# work files go beside it). The X display comes from scripts/with-xvfb.sh
# around ctest.
set -euo pipefail
folder=$1 wine=$2
shift 2
rm -rf "$folder"
mkdir -p "$folder/wineprefix"
export WINEPREFIX=$folder/wineprefix
# A home of its own: a new prefix links the user's Documents and Desktop to
# the Linux home's, and the tests install into them.
export HOME=$folder/home
unset XDG_CONFIG_HOME XDG_DOCUMENTS_DIR XDG_DESKTOP_DIR
mkdir -p "$HOME"
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko prompts; and winemenubuilder off, so that the installer's
# shortcuts and file type stay in the prefix, out of the Linux desktop.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
trap 'wineserver -k 2>/dev/null || true' EXIT
wineboot --init >/dev/null 2>&1
wineserver -w
"$wine" "$@"

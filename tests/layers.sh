#!/usr/bin/env bash
# The layers hold: no stage folder includes shell/, nothing outside the SDL
# backend and main() includes SDL, and only the shell, which makes the
# platform, includes a backend's header. Given the source folder; prints each
# include out of place.
set -u
src=${1:?usage: layers.sh SRC}
status=0
out_of_place() {
  if [ -n "$2" ]; then echo "$1:"; echo "$2"; status=1; fi
}
out_of_place "stage folders including shell/" \
  "$(grep -rn '#include "shell/' "$src"/cars "$src"/screens "$src"/race "$src"/race_screen "$src"/program 2>/dev/null)"
out_of_place "SDL outside platform/sdl and main()" \
  "$(grep -rln '#include <SDL' "$src" | grep -v "^$src/platform/sdl/" | grep -v "^$src/shell/main.cpp$")"
out_of_place "a platform backend's header outside platform/ and shell/" \
  "$(grep -rn '#include "platform/' "$src" | grep -v "^$src/platform/" | grep -v "^$src/shell/")"
exit $status

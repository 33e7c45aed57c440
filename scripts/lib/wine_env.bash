# Sourced: Wine for the Windows build and its tests, quiet and with one
# 64-bit prefix a build folder (BUILD/wine), made once; without Mono and
# Gecko, which nothing here needs.
# Usage: source scripts/lib/wine_env.bash; wine_prefix BUILD
wine_prefix() {
  export WINEPREFIX=$1/wine WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  [ -f "$WINEPREFIX/.made" ] && return 0
  rm -rf "$WINEPREFIX"
  DISPLAY='' wineboot --init >/dev/null 2>&1 || return 1
  wineserver --wait
  touch "$WINEPREFIX/.made"
}

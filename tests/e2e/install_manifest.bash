# Sourced by the tests that install from the build folder `build` (cmake
# --install, make install, cpack), each of which writes the folder's
# install_manifest.txt: the manifest there before (of the user's own make
# install, which make uninstall reads) is put back at exit by
# put_back_manifest. CTest runs these tests one at a time (their
# RESOURCE_LOCK), so that none reads another's manifest.
# shellcheck disable=SC2154  # build is the sourcing test's
manifest="$build/install_manifest.txt"
kept_manifest=$(mktemp)
if [ -f "$manifest" ]; then cp -p "$manifest" "$kept_manifest"; else rm -f "$kept_manifest"; fi
put_back_manifest() {
  if [ -f "$kept_manifest" ]; then mv -f "$kept_manifest" "$manifest"; else rm -f "$manifest"; fi
}

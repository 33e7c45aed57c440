# Writes the service worker (racetime-sw.js) for the page's files as built:
# its cache is named by the version and a digest of the files, so that any
# new build replaces the files a browser keeps; it keeps the page's folder
# ("./") and each file by its name.
# Usage: cmake -DTEMPLATE=... -DOUTPUT=... -DVERSION=... -DFILES=a|b|c -P service_worker.cmake

string(REPLACE "|" ";" files "${FILES}")
set(digests "")
set(RACETIME_KEPT_FILES "'./'")
foreach(file ${files})
  file(SHA256 ${file} digest)
  string(APPEND digests "${digest}\n")
  get_filename_component(name ${file} NAME)
  string(APPEND RACETIME_KEPT_FILES ", '${name}'")
endforeach()
string(SHA256 digest "${digests}")
string(SUBSTRING ${digest} 0 12 digest)
set(RACETIME_CACHE_VERSION "${VERSION}-${digest}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)

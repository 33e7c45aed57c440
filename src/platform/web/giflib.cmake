# giflib for the page, built with Emscripten from Debian's source package: the
# library the desktop program links, from the same source. Its encoding half
# is all the page's GIF writer needs. RACETIME_GIFLIB_SOURCE is the unpacked
# source; make web fetches it (scripts/fetch-giflib-source).
set(RACETIME_GIFLIB_SOURCE "" CACHE PATH "giflib's source, unpacked from Debian's source package")
if(NOT EXISTS "${RACETIME_GIFLIB_SOURCE}/gif_lib.h")
  message(FATAL_ERROR "giflib's source is not at RACETIME_GIFLIB_SOURCE (\"${RACETIME_GIFLIB_SOURCE}\"): "
                      "scripts/fetch-giflib-source DIR unpacks it into DIR/giflib (make web does)")
endif()
add_library(racetime_giflib STATIC ${RACETIME_GIFLIB_SOURCE}/egif_lib.c ${RACETIME_GIFLIB_SOURCE}/gif_err.c
                                   ${RACETIME_GIFLIB_SOURCE}/gif_hash.c ${RACETIME_GIFLIB_SOURCE}/gifalloc.c
                                   ${RACETIME_GIFLIB_SOURCE}/openbsd-reallocarray.c)
target_include_directories(racetime_giflib SYSTEM PUBLIC ${RACETIME_GIFLIB_SOURCE})
# Its own code, built as its own build does (C99), without the project's
# warnings.
set_target_properties(racetime_giflib PROPERTIES C_STANDARD 99 C_EXTENSIONS ON)
target_compile_options(racetime_giflib PRIVATE -w)

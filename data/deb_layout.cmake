# Run by CPack on the package's files before it packs them, for Debian's
# layout: a game's programs go in /usr/games (they are in bin/ for cmake
# --install), without the compilers' notes that stripping leaves, and man pages and the changelog are kept compressed without a
# time stamp in the gzip header.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
file(RENAME "${root}/bin" "${root}/games")
file(GLOB programs "${root}/games/*" "${root}/libexec/racetime/*")
foreach(program ${programs})
  execute_process(COMMAND objcopy --remove-section=.comment "${program}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "objcopy ${program} failed")
  endif()
endforeach()
file(GLOB pages "${root}/share/man/man*/*.[0-9]")
foreach(file ${pages} "${root}/share/doc/racetime/changelog")
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${file} failed")
  endif()
endforeach()

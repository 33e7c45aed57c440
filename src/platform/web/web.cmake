# The web page: racetime.js, racetime.wasm, index.html, the manifest, its
# icons and the service worker, built with Emscripten (included by the top
# CMakeLists.txt in an Emscripten build).

# The page's side of the browser platform, one file for each of its parts:
# its start and the program's waits, the stored files, the tabs, the keypad,
# the sound, the picture, the pictures to keep (the race's GIF, the screen's
# PNG), the kept files and their updates.
set(WEB_PAGE_PARTS page_start page_storage page_tabs page_keypad page_audio page_picture page_share page_updates)
list(TRANSFORM WEB_PAGE_PARTS PREPEND ${CMAKE_SOURCE_DIR}/src/platform/web/)
list(TRANSFORM WEB_PAGE_PARTS APPEND .js)
set(WEB_PAGE_LIBRARIES ${WEB_PAGE_PARTS})
list(TRANSFORM WEB_PAGE_LIBRARIES PREPEND "--js-library=")

add_executable(racetime ${CMAKE_SOURCE_DIR}/src/app/web_main.cpp)
target_link_libraries(racetime PRIVATE racetime_flow racetime_web)
set_target_properties(racetime PROPERTIES SUFFIX ".js" LINK_DEPENDS "${WEB_PAGE_PARTS}")
# The program ends its runs and reports its errors by exceptions; its waits
# yield to the browser through Asyncify (the page's waits and storage are
# the asynchronous imports).
foreach(target racetime racetime_system racetime_console racetime_model racetime_stages racetime_platform racetime_web
               racetime_flow)
  target_compile_options(${target} PRIVATE -fexceptions)
endforeach()
target_link_options(racetime PRIVATE
  -fexceptions
  -sASYNCIFY
  "-sASYNCIFY_IMPORTS=['racetime_page_wait','racetime_page_idle','racetime_storage_open','racetime_storage_save']"
  -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  -sINCOMING_MODULE_JS_API=[]
  ${WEB_PAGE_LIBRARIES})

set(RACETIME_VERSION ${PROJECT_VERSION})
configure_file(${CMAKE_SOURCE_DIR}/src/platform/web/index.html.in ${CMAKE_BINARY_DIR}/index.html @ONLY)
# The licence the page's footer links, beside the page (.txt: served as text),
# and giflib's, which the page includes.
configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/LICENSE.txt COPYONLY)
file(READ ${RACETIME_GIFLIB_SOURCE}/COPYING GIFLIB_COPYING)
file(READ ${RACETIME_GIFLIB_SOURCE}/debian/copyright GIFLIB_DEBIAN_COPYRIGHT)
file(STRINGS ${RACETIME_GIFLIB_SOURCE}/debian/changelog GIFLIB_RELEASE LIMIT_COUNT 1)
file(WRITE ${CMAKE_BINARY_DIR}/giflib-licence.txt
     "racetime's page records its races with giflib, built from Debian's source package\n"
     "${GIFLIB_RELEASE}\nunder giflib's licence:\n\n${GIFLIB_COPYING}\n"
     "Debian's copyright file of the package:\n\n${GIFLIB_DEBIAN_COPYRIGHT}")

# The help page, made from the README's sections on playing (written once,
# there): Debian's Python, which has Python-Markdown.
set(RACETIME_HELP_PYTHON /usr/bin/python3 CACHE FILEPATH "A Python with the markdown module, for the help page")
set(WEB_HELP_SECTIONS "How to play" "On the page")
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/help.html
  COMMAND ${RACETIME_HELP_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/help-page ${CMAKE_SOURCE_DIR}/README.md
          ${CMAKE_BINARY_DIR}/help.html ${PROJECT_VERSION} ${WEB_HELP_SECTIONS}
  DEPENDS ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/scripts/help-page
  COMMENT "The help page, from the README"
  VERBATIM)
add_custom_target(racetime_help_page ALL DEPENDS ${CMAKE_BINARY_DIR}/help.html)

# The web app's manifest and icons, and the service worker that keeps the
# page's files for visits without a network.
configure_file(${CMAKE_SOURCE_DIR}/src/platform/web/manifest.webmanifest ${CMAKE_BINARY_DIR}/manifest.webmanifest COPYONLY)
foreach(size 192 512)
  configure_file(${CMAKE_SOURCE_DIR}/data/icons/hicolor/${size}x${size}/apps/io.github.racetime.racetime.png
                 ${CMAKE_BINARY_DIR}/icon-${size}.png COPYONLY)
endforeach()
set(WEB_KEPT_FILES ${CMAKE_BINARY_DIR}/index.html ${CMAKE_BINARY_DIR}/racetime.js ${CMAKE_BINARY_DIR}/racetime.wasm
    ${CMAKE_BINARY_DIR}/manifest.webmanifest ${CMAKE_BINARY_DIR}/icon-192.png ${CMAKE_BINARY_DIR}/icon-512.png
    ${CMAKE_BINARY_DIR}/LICENSE.txt ${CMAKE_BINARY_DIR}/giflib-licence.txt ${CMAKE_BINARY_DIR}/help.html)
string(REPLACE ";" "|" WEB_KEPT_FILE_LIST "${WEB_KEPT_FILES}")
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/racetime-sw.js
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${CMAKE_SOURCE_DIR}/src/platform/web/racetime-sw.js.in
          -DOUTPUT=${CMAKE_BINARY_DIR}/racetime-sw.js -DVERSION=${PROJECT_VERSION} "-DFILES=${WEB_KEPT_FILE_LIST}"
          -P ${CMAKE_SOURCE_DIR}/src/platform/web/service_worker.cmake
  DEPENDS racetime ${WEB_KEPT_FILES} ${CMAKE_SOURCE_DIR}/src/platform/web/racetime-sw.js.in
          ${CMAKE_SOURCE_DIR}/src/platform/web/service_worker.cmake
  COMMENT "The service worker of this build's files"
  VERBATIM)
add_custom_target(racetime_service_worker ALL DEPENDS ${CMAKE_BINARY_DIR}/racetime-sw.js)

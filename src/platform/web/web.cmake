# The web page: racetime.js, racetime.wasm, index.html, the manifest, its
# icons and the service worker, built with Emscripten (included by the top
# CMakeLists.txt in an Emscripten build).

set(WEB_GLUE ${CMAKE_SOURCE_DIR}/src/platform/web/web_glue.js)

add_executable(racetime ${CMAKE_SOURCE_DIR}/src/app/web_main.cpp)
target_link_libraries(racetime PRIVATE racetime_flow racetime_web)
set_target_properties(racetime PROPERTIES SUFFIX ".js" LINK_DEPENDS ${WEB_GLUE})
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
  --js-library ${WEB_GLUE})

set(RACETIME_README_URL "../README.md#racetime-in-the-browser" CACHE STRING
    "Where the page's link to the README's sections points")
set(RACETIME_VERSION ${PROJECT_VERSION})
configure_file(${CMAKE_SOURCE_DIR}/src/platform/web/index.html.in ${CMAKE_BINARY_DIR}/index.html @ONLY)
# The licence the page's footer links, beside the page (.txt: served as text).
configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/LICENSE.txt COPYONLY)

# The web app's manifest and icons, and the service worker that keeps the
# page's files for visits without a network.
configure_file(${CMAKE_SOURCE_DIR}/src/platform/web/manifest.webmanifest ${CMAKE_BINARY_DIR}/manifest.webmanifest COPYONLY)
foreach(size 192 512)
  configure_file(${CMAKE_SOURCE_DIR}/data/icons/hicolor/${size}x${size}/apps/racetime.png
                 ${CMAKE_BINARY_DIR}/icon-${size}.png COPYONLY)
endforeach()
set(WEB_KEPT_FILES ${CMAKE_BINARY_DIR}/index.html ${CMAKE_BINARY_DIR}/racetime.js ${CMAKE_BINARY_DIR}/racetime.wasm
    ${CMAKE_BINARY_DIR}/manifest.webmanifest ${CMAKE_BINARY_DIR}/icon-192.png ${CMAKE_BINARY_DIR}/icon-512.png
    ${CMAKE_BINARY_DIR}/LICENSE.txt)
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

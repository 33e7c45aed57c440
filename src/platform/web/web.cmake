# The web page: racetime.js, racetime.wasm, index.html, the manifest, its
# icons and the service worker, built with Emscripten (included by the top
# CMakeLists.txt in an Emscripten build).

set(WEB_SOURCES ${PROGRAM_SOURCES})
list(FILTER WEB_SOURCES EXCLUDE REGEX "/src/platform/headless/")
list(FILTER WEB_SOURCES EXCLUDE REGEX "/src/platform/screen_shot\\.cpp$")
list(FILTER WEB_SOURCES EXCLUDE REGEX "/src/platform/gif_(writer|recording)\\.cpp$")
list(FILTER WEB_SOURCES EXCLUDE REGEX "/src/shell/command_line\\.cpp$")
file(GLOB WEB_PLATFORM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/*.cpp)
set(WEB_GLUE ${CMAKE_SOURCE_DIR}/src/platform/web/web_glue.js)

add_executable(racetime ${WEB_SOURCES} ${WEB_PLATFORM_SOURCES} ${SAMPLE_CARS_TABLE})
target_link_libraries(racetime PRIVATE racetime_ladder)
set_target_properties(racetime PROPERTIES SUFFIX ".js" LINK_DEPENDS ${WEB_GLUE})
target_include_directories(racetime PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
target_compile_definitions(racetime PRIVATE RACETIME_VERSION="${PROJECT_VERSION}")
# The program ends its runs and reports its errors by exceptions; its waits
# yield to the browser through Asyncify (the page's waits and storage are
# the asynchronous imports).
foreach(target racetime racetime_ladder derive_sample_cars)
  target_compile_options(${target} PRIVATE -fexceptions)
endforeach()
target_link_options(derive_sample_cars PRIVATE -fexceptions)
target_link_options(racetime PRIVATE
  -fexceptions
  -sASYNCIFY
  "-sASYNCIFY_IMPORTS=['racetime_page_wait','racetime_storage_open','racetime_storage_save']"
  -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  -sINCOMING_MODULE_JS_API=[]
  --js-library ${WEB_GLUE})

set(RACETIME_README_URL "../README.md#racetime-in-the-browser" CACHE STRING
    "Where the page's link to the README's sections points")
set(RACETIME_VERSION ${PROJECT_VERSION})
configure_file(${CMAKE_SOURCE_DIR}/src/platform/web/index.html.in ${CMAKE_BINARY_DIR}/index.html @ONLY)

# The web app's manifest and icons, and the service worker that keeps the
# page's files for visits without a network.
configure_file(${CMAKE_SOURCE_DIR}/src/platform/web/manifest.webmanifest ${CMAKE_BINARY_DIR}/manifest.webmanifest COPYONLY)
foreach(size 192 512)
  configure_file(${CMAKE_SOURCE_DIR}/data/icons/hicolor/${size}x${size}/apps/racetime.png
                 ${CMAKE_BINARY_DIR}/icon-${size}.png COPYONLY)
endforeach()
set(WEB_KEPT_FILES ${CMAKE_BINARY_DIR}/index.html ${CMAKE_BINARY_DIR}/racetime.js ${CMAKE_BINARY_DIR}/racetime.wasm
    ${CMAKE_BINARY_DIR}/manifest.webmanifest ${CMAKE_BINARY_DIR}/icon-192.png ${CMAKE_BINARY_DIR}/icon-512.png)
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

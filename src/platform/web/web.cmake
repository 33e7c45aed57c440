# The web page: racetime.js, racetime.wasm and index.html, built with
# Emscripten (included by the top CMakeLists.txt in an Emscripten build).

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
  -lidbfs.js
  --js-library ${WEB_GLUE})

set(RACETIME_README_URL "../README.md#racetime-in-the-browser" CACHE STRING
    "Where the page's link to the README's sections points")
set(RACETIME_VERSION ${PROJECT_VERSION})
configure_file(${CMAKE_SOURCE_DIR}/src/platform/web/index.html.in ${CMAKE_BINARY_DIR}/index.html @ONLY)
# The licence the page's footer links, beside the page (.txt: served as text).
configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/LICENSE.txt COPYONLY)

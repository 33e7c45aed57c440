# The web page: racetime.js, racetime.wasm and index.html, built with
# Emscripten (included by the top CMakeLists.txt in an Emscripten build).

set(WEB_GLUE ${CMAKE_SOURCE_DIR}/src/platform/web/web_glue.js)

add_executable(racetime ${CMAKE_SOURCE_DIR}/src/app/web_main.cpp)
target_link_libraries(racetime PRIVATE racetime_flow racetime_web)
set_target_properties(racetime PROPERTIES SUFFIX ".js" LINK_DEPENDS ${WEB_GLUE})
# The program ends its runs and reports its errors by exceptions; its waits
# yield to the browser through Asyncify (the page's waits and storage are
# the asynchronous imports).
foreach(target racetime racetime_console racetime_model racetime_stages racetime_platform racetime_web
               racetime_flow)
  target_compile_options(${target} PRIVATE -fexceptions)
endforeach()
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

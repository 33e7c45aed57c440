# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the POSIX
# thread model, for std::thread and std::mutex). Libraries and packages are
# looked for only in MinGW's own folder and in RACETIME_WINDOWS_PREFIX, the
# folder of the libraries built for Windows (scripts/build-windows), never
# among the machine's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_AR x86_64-w64-mingw32-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB x86_64-w64-mingw32-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT RACETIME_WINDOWS_PREFIX AND DEFINED ENV{RACETIME_WINDOWS_PREFIX})
  set(RACETIME_WINDOWS_PREFIX $ENV{RACETIME_WINDOWS_PREFIX})
endif()
if(NOT RACETIME_WINE_PREFIX AND DEFINED ENV{WINEPREFIX})
  set(RACETIME_WINE_PREFIX $ENV{WINEPREFIX})
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RACETIME_WINDOWS_PREFIX RACETIME_WINE_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${RACETIME_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs are linked static: the C and C++ runtimes, winpthreads and the
# libraries inside each .exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
# pkg-config reads only the prefix's .pc files, with what a static link needs.
if(RACETIME_WINDOWS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} ${RACETIME_WINDOWS_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()
set(PKG_CONFIG_ARGN --static)

# The build's own tools (the one that derives the sample cars) run under
# Wine, in the build's Wine prefix (RACETIME_WINE_PREFIX).
if(RACETIME_WINE_PREFIX)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env WINEPREFIX=${RACETIME_WINE_PREFIX} WINEDEBUG=-all
                                    WINEDLLOVERRIDES=mscoree,mshtml= wine)
endif()

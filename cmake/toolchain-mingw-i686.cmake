# Cross build for Windows with MinGW-w64, i686 (the shipping build: PE32, 32-bit).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KESTRUM_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

# Cross build for Windows with MinGW-w64, x86_64 (the 64-bit twin that runs under 64-bit Wine here).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KESTRUM_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

# The Win32 back end (kit_win32), the program's Windows resources and Kestrum.exe. Included
# by src/kit/CMakeLists.txt on Windows when KESTRUM_WITH_WIN32_GUI is on.
if(NOT TARGET kit_window)
    message(WARNING "src/kit/win32: the kit's window part is missing, no Win32 back end")
    return()
endif()

add_library(kit_win32 STATIC
    ${CMAKE_CURRENT_LIST_DIR}/DialogTemplateBuilder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32Backend.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32Dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32DialogList.cpp
)
target_link_libraries(kit_win32 PUBLIC kit_window comctl32 shell32)

# ---- Resources. The icon is drawn once, in the program's resource table; a small tool built
# for this machine writes it as a .ico (32 x 32 and 16 x 16). windres compiles the generated
# .rc with the icon, the manifest and the version. The object is linked in by path, as a
# resource object in a static library would never be pulled in.
find_program(KESTRUM_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
set(KESTRUM_RES_DIR ${CMAKE_CURRENT_BINARY_DIR}/win32-resources)
set(KESTRUM_ICON_ID 128)
set(KESTRUM_ICO_FILE ${KESTRUM_RES_DIR}/Kestrum.ico)
set(KESTRUM_MANIFEST_FILE ${KESTRUM_RES_DIR}/Kestrum.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/Kestrum.manifest.in ${KESTRUM_MANIFEST_FILE} @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/Kestrum.rc.in ${KESTRUM_RES_DIR}/Kestrum.rc @ONLY)

add_custom_command(OUTPUT ${KESTRUM_ICO_FILE}
    COMMAND ${KESTRUM_HOST_CXX} -std=c++20 -I${PROJECT_SOURCE_DIR}/src
            ${CMAKE_CURRENT_LIST_DIR}/MakeIcoFile.cpp
            ${PROJECT_SOURCE_DIR}/src/kestrum/Resources.cpp
            ${PROJECT_SOURCE_DIR}/src/kit/DialogTemplate.cpp
            -o ${KESTRUM_RES_DIR}/make_ico_file
    COMMAND ${KESTRUM_RES_DIR}/make_ico_file ${KESTRUM_ICO_FILE} ${KESTRUM_ICON_ID}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/MakeIcoFile.cpp
            ${PROJECT_SOURCE_DIR}/src/kestrum/Resources.cpp
            ${PROJECT_SOURCE_DIR}/src/kit/DialogTemplate.cpp
            ${PROJECT_SOURCE_DIR}/src/kit/DialogTemplate.h
    COMMENT "Writing the program's icon as Kestrum.ico"
    VERBATIM)
add_custom_command(OUTPUT ${KESTRUM_RES_DIR}/Kestrum.res.o
    COMMAND ${CMAKE_RC_COMPILER} -O coff -I ${KESTRUM_RES_DIR}
            -i ${KESTRUM_RES_DIR}/Kestrum.rc -o ${KESTRUM_RES_DIR}/Kestrum.res.o
    DEPENDS ${KESTRUM_RES_DIR}/Kestrum.rc ${KESTRUM_ICO_FILE} ${KESTRUM_MANIFEST_FILE}
    COMMENT "Compiling the program's Windows resources"
    VERBATIM)
add_custom_target(kestrum_win32_rc DEPENDS ${KESTRUM_RES_DIR}/Kestrum.res.o)
add_library(kestrum_win32_resources INTERFACE)
target_link_libraries(kestrum_win32_resources INTERFACE ${KESTRUM_RES_DIR}/Kestrum.res.o)
add_dependencies(kestrum_win32_resources kestrum_win32_rc)

# ---- The program: GUI subsystem, static, importing only the system's DLLs. Its dialogs and
# resources (kestrum_app, src/kestrum/app.cmake) are read after the kit; CMake resolves the
# name later.
add_executable(Kestrum WIN32
    ${CMAKE_CURRENT_LIST_DIR}/WinMain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TheApp.cpp
)
target_link_libraries(Kestrum PRIVATE kit_win32 kestrum_app kestrum_win32_resources kit_secrets)
target_link_options(Kestrum PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>) # no symbols shipped
install(TARGETS Kestrum RUNTIME DESTINATION bin)

# The list benchmark, built only when asked for: cmake --build BUILD --target win32_list_bench
add_executable(win32_list_bench EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/bench/win32_list_bench.cpp)
target_link_libraries(win32_list_bench PRIVATE kit_win32 kestrum_core)

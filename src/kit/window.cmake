# The kit's window part: application object, dialogs, list control, window menu, painting,
# message boxes, help. Back ends implement Backend.h.
add_library(kit_window STATIC
    ${CMAKE_CURRENT_LIST_DIR}/AutoCheck.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CmdTarget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DialogManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DialogTemplate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditRules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ListCtrl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Menu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PaintDC.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WaitCursor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WinApp.cpp
)
target_link_libraries(kit_window PUBLIC kit_core)

# The memory back end's secret store, an in-process map: the memory back end's tests, and the
# Qt and Win32 window tests (which must never touch a user's real store), link it.
add_library(kit_secret_memory STATIC ${CMAKE_CURRENT_LIST_DIR}/memory/SecretStore.cpp)
target_link_libraries(kit_secret_memory PUBLIC kit_core)

# The in-memory back end, for tests: no window system, driven by the test like a user.
add_library(kit_memory STATIC
    ${CMAKE_CURRENT_LIST_DIR}/memory/MemoryBackend.cpp
    ${CMAKE_CURRENT_LIST_DIR}/memory/MemoryDialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/memory/MemoryUser.cpp
)
target_link_libraries(kit_memory PUBLIC kit_window kit_secret_memory)
find_package(Threads REQUIRED)
target_link_libraries(kit_memory PUBLIC Threads::Threads)

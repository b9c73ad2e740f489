# The desktop program's application object, dialogs and resources, on the kit's window part.
# Each executable adds its back end and defines the one application object next to its main.
add_library(kestrum_app STATIC
    ${CMAKE_CURRENT_LIST_DIR}/KestrumApp.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KestrumDlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SetupDlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Resources.cpp
)
target_link_libraries(kestrum_app PUBLIC kestrum_core kit_window)
# Login passwords the user asks to keep (not in the fuzz build, which builds no program).
if(TARGET kit_secrets)
    target_link_libraries(kestrum_app PUBLIC kit_secrets)
endif()

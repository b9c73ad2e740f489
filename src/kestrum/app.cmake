# The desktop program's application object, dialogs and resources, on the kit's window part.
# Each executable adds its back end and defines the one application object next to its main.
add_library(kestrum_app STATIC
    ${CMAKE_CURRENT_LIST_DIR}/AnswerText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KestrumApp.cpp
    ${CMAKE_CURRENT_LIST_DIR}/KestrumDlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PasswordDlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PasswordKeeper.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SetupDlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Resources.cpp
)
target_link_libraries(kestrum_app PUBLIC kestrum_core kit_window)
# The secret store (SecretStore.h) is linked by each executable, not here: the programs link
# the platform's (kit_secrets), the tests the memory back end's (kit_secret_memory), so no
# test ever reaches a user's real store.

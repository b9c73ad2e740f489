#pragma once
#include <string>

#include "kestrum/Settings.h"
#include "kit/ui/WinApp.h"

// The application object: starts the socket layer, loads the settings and runs the main
// dialog; it holds the settings for the whole run. Each executable defines exactly one
// (`CKestrumApp theApp;` next to its main); tests make one per test.
class CKestrumApp : public CWinApp, public CSettings {
public:
    CKestrumApp();

    // Starts the socket layer (on failure one message box and the end), loads the settings
    // and runs the main dialog. Always FALSE: the program ends when the main dialog does.
    BOOL InitInstance() override;

    // Reads the settings from the profile; absent keys give the defaults.
    void LoadSettings();

    // Writes all the settings to the profile. False when a write failed; the values in
    // memory stay in force either way.
    bool SaveSettings();

    // Where the profile lives: the executable's name + ".INI" in the user's config directory.
    std::string ProfilePath() const;

    DECLARE_MESSAGE_MAP()
};

// The running application object.
CKestrumApp& KestrumApp();

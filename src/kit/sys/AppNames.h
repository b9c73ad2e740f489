#pragma once
#include <string>

// The names the kit derives from the executable's full path at start-up. Renaming the
// executable renames all of them, so settings stored under the old name are not found.
struct CAppNames {
    std::string m_strExeName;     // file name without directory and extension: "Kestrum"
    std::string m_strAppName;     // caption of the kit's message boxes
    std::string m_strHelpPath;    // full path with the extension replaced by ".HLP"
    std::string m_strProfileName; // m_strExeName + ".INI", no directory
};

// Derives the names from the executable's full path. The extension begins at the last period
// of the whole path (so "C:\a.b\prog" has the extension ".b\prog"); the executable name is
// what follows the last backslash, slash or colon, cut at that period. An application name
// from the string table, when the program has one, replaces the executable name as caption.
CAppNames DeriveAppNames(const std::string& strModulePath, const std::string& strAppNameResource = {});

// The running executable's full path (at most 260 bytes, as the platform reports it).
std::string GetModulePath();

// Where the profile file lives: $XDG_CONFIG_HOME (else ~/.config) on Linux, the user's
// application-data folder (%APPDATA%) on Windows; empty means the bare file name, which
// Windows looks for in the Windows directory.
std::string GetProfileDirectory();

// The profile file's name for an executable name: "Kestrum" -> "Kestrum.INI".
std::string ProfileFileName(const std::string& strExeName);

// The full path of the profile file for an executable name ("kestrum" -> ".../kestrum.INI").
std::string GetProfilePath(const std::string& strExeName);

// Where older versions kept the profile (Windows: the Windows directory), read while the
// profile itself does not exist so old settings carry over; empty where there is none.
std::string GetOldProfilePath(const std::string& strExeName);

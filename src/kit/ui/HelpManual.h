#pragma once
#include <string>

// The program's manual in HTML, which F1 opens in the desktop's browser where the platform's
// help cannot show the help file. Its sections are named after the help contexts, so one
// manual serves every dialog the way the help file's contexts do.

// The manual's file for an executable: "<name>.html" beside the executable (the build tree,
// the Windows folder), else in "<name>/" of the data directory that the install puts next to
// the binaries' (bin/kestrum -> share/kestrum/kestrum.html). Empty when neither exists.
std::string FindHelpManual(const std::string& strModulePath, const std::string& strExeName);

// The id of the manual's section for a help context: "context-20081" for 0x20081.
std::string HelpManualSection(unsigned nContext);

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

// The file: URL of the manual at strSection (empty: its top). Every byte outside a URL's plain
// characters is escaped, so the URL can only ever name that file; Windows' backslashes become
// slashes and a drive letter keeps its colon ("C:\a b.html" -> "file:///C:/a%20b.html").
std::string HelpManualUrl(const std::string& strPath, const std::string& strSection);

// Desktop openers hand a local file to the browser as a path and drop a URL's #section on the
// way. So the manual is opened through a small page of its own, in strDir (a directory only
// this user can write), that sends the browser on to the section. Writes it and gives its
// path in strPage; false when it cannot be written.
bool WriteHelpRedirectPage(const std::string& strDir, const std::string& strManual,
                           const std::string& strSection, std::string& strPage);

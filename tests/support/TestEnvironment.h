#pragma once
#include <string>

// Points the kit's profile directory at strPath for the rest of this process, so a test
// never reads or writes the settings of whoever runs it (Linux: XDG_CONFIG_HOME and HOME;
// Windows: APPDATA).
void PointProfileDirectoryAt(const std::string& strPath);

#pragma once
#include <string>

// True when users other than the file's owner may read it, as far as the platform keeps such
// rights in the file's mode. False when the file does not exist.
bool IsReadableByOthers(const std::string& strPath);

#pragma once
#include <string>

// True when users other than the file's owner may read it, as far as the platform keeps such
// rights in the file's mode. False when the file does not exist.
bool IsReadableByOthers(const std::string& strPath);

// The user's netrc file, where curl looks for it: $HOME/.netrc on POSIX; on Windows in %HOME%,
// else %USERPROFILE%, the file ".netrc", or "_netrc" when only that one exists.
std::string GetNetrcPath();

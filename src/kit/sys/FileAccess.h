#pragma once
#include <string>

#include "kit/sys/Secret.h"

// True when users other than the file's owner may read it, as far as the platform keeps such
// rights in the file's mode. False when the file does not exist.
bool IsReadableByOthers(const std::string& strPath);

// The user's netrc file, where curl looks for it: $HOME/.netrc on POSIX, or without HOME in
// the home directory the user database names (empty when it names none); on Windows in
// %HOME%, else %USERPROFILE%, the file ".netrc", or "_netrc" when only that one exists.
std::string GetNetrcPath();

// Reads a whole file that holds secrets (a netrc) straight into text's block: no stream's
// buffer keeps a copy. False, with text empty, when it cannot be read.
bool ReadSecretFile(const std::string& strPath, CSecret& text);

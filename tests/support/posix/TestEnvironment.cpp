/*
 * Overwrites both variables, so programs started afterwards inherit the directory too.
 */
#include "TestEnvironment.h"

#include <cstdlib>

void PointProfileDirectoryAt(const std::string& strPath)
{
    setenv("XDG_CONFIG_HOME", strPath.c_str(), 1);
    setenv("HOME", strPath.c_str(), 1);
}

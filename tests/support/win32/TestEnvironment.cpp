/*
 * Changes APPDATA for this process and programs started afterwards.
 */
#include "TestEnvironment.h"

#include <cstdlib>

void PointProfileDirectoryAt(const std::string& strPath)
{
    _putenv_s("APPDATA", strPath.c_str());
}

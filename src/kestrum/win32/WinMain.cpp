// The program's start on Windows: the kit's start-up over the win32 back end. The
// application object lives in TheApp.cpp, away from <windows.h>.
#include <windows.h>

#include "kit/ui/win32/Win32Backend.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE /*hPrevInstance*/, LPSTR /*pszCmdLine*/, int /*nCmdShow*/)
{
    CWin32Backend backend(hInstance);
    return AfxWinMain(backend);
}

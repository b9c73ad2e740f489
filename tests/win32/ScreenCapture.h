#pragma once
#include <string>

// Saves the window (HWND) as the screen shows it, title bar and all, as a 24-bit BMP file.
void SaveWindowPicture(void* hWnd, const std::string& strPath);

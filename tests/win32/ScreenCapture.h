#pragma once
#include <string>

// Saves the window (HWND) as the screen shows it, title bar and all, as a 24-bit BMP file.
void SaveWindowPicture(void* hWnd, const std::string& strPath);

// The window's pixels as the screen holds them now, without asking it to paint: 32 bits a
// pixel, row by row. Two readings differ only when the window was painted in between.
std::string WindowPixels(void* hWnd);

// Moves window pWnd (HWND) to the screen's top-left corner, so a big window is on the screen
// whole, which the pictures are taken from.
void MoveWindowToTopLeft(void* pWnd);

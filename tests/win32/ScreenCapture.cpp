// The screen's picture of a window, for the screenshots.
#include <windows.h>

#include "ScreenCapture.h"

#include <fstream>

// The window as the screen shows it, title bar and all, as a 24-bit BMP file.
void SaveWindowPicture(void* pWnd, const std::string& strPath)
{
    HWND hWnd = static_cast<HWND>(pWnd);
    RECT window{};
    GetWindowRect(hWnd, &window);
    const int cx = window.right - window.left, cy = window.bottom - window.top;
    // Without an invalidating flag this paints only what is already waiting to be painted, child
    // windows included, so the screen is current before it is copied.
    RedrawWindow(hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    // The device context of the whole screen, so the copy includes the title bar, and also
    // anything lying over the window.
    HDC hScreen = GetDC(nullptr);
    HDC hMemory = CreateCompatibleDC(hScreen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = cx;
    // A positive height means rows from the bottom up, the usual order in a BMP file, so the bits
    // can be written as they are.
    info.bmiHeader.biHeight = cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* pBits = nullptr;
    HBITMAP hBitmap = CreateDIBSection(hScreen, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    HGDIOBJ hOld = SelectObject(hMemory, hBitmap);
    BitBlt(hMemory, 0, 0, cx, cy, hScreen, window.left, window.top, SRCCOPY);
    // GDI may batch its calls; the copy has to be finished before pBits is read directly.
    GdiFlush();
    // Each row is padded to a multiple of 4 bytes: a width of 101 needs 303 bytes, and (303 + 3) &
    // ~3 gives 304.
    const DWORD nRow = static_cast<DWORD>((cx * 3 + 3) & ~3);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + nRow * static_cast<DWORD>(cy);
    std::ofstream out(strPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
    out.write(static_cast<const char*>(pBits), static_cast<std::streamsize>(nRow) * cy);
    // A bitmap must not be deleted while it is selected, so the old one goes back first.
    SelectObject(hMemory, hOld);
    DeleteObject(hBitmap);
    DeleteDC(hMemory);
    ReleaseDC(nullptr, hScreen);
}


std::string WindowPixels(void* pWnd)
{
    HWND hWnd = static_cast<HWND>(pWnd);
    RECT window{};
    GetWindowRect(hWnd, &window);
    const int cx = window.right - window.left, cy = window.bottom - window.top;
    if (cx <= 0 || cy <= 0)
        return {};
    HDC hScreen = GetDC(nullptr);
    HDC hMemory = CreateCompatibleDC(hScreen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = cx;
    // A negative height gives rows from the top down.
    info.bmiHeader.biHeight = -cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* pBits = nullptr;
    HBITMAP hBitmap = CreateDIBSection(hScreen, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    HGDIOBJ hOld = SelectObject(hMemory, hBitmap);
    BitBlt(hMemory, 0, 0, cx, cy, hScreen, window.left, window.top, SRCCOPY);
    GdiFlush();
    // At 32 bits a pixel rows need no padding: 10 by 2 pixels make 80 bytes. They are copied here
    // because deleting the bitmap frees pBits.
    std::string strPixels(static_cast<const char*>(pBits), static_cast<std::size_t>(cx) * cy * 4);
    SelectObject(hMemory, hOld);
    DeleteObject(hBitmap);
    DeleteDC(hMemory);
    ReleaseDC(nullptr, hScreen);
    return strPixels;
}

void MoveWindowToTopLeft(void* pWnd)
{
    // The zero width and height are ignored because of SWP_NOSIZE; order and activation stay as
    // they were too.
    SetWindowPos(static_cast<HWND>(pWnd), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

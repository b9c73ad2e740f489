/*
 * Converts strings between UTF-16 and the byte encodings Windows-1252 and UTF-8 by asking the
 * platform for the output size, allocating exactly that and converting in a second call.
 */
#include <windows.h>

#include "kit/ui/win32/Text.h"

#include "kit/sys/ServerText.h"

namespace {

constexpr UINT CP_WINDOWS_1252 = 1252;

std::wstring Decode(UINT nCodePage, DWORD dwFlags, std::string_view strText)
{
    // The platform call treats a zero length as an error, so empty text returns here.
    if (strText.empty())
        return {};
    const int nLength = static_cast<int>(strText.size());
    // The explicit length keeps a terminating zero out of the count: the UTF-8 bytes C3 A9 give
    // nWide 1.
    const int nWide = MultiByteToWideChar(nCodePage, dwFlags, strText.data(), nLength, nullptr, 0);
    if (nWide <= 0)
        return {};
    std::wstring strWide(static_cast<std::size_t>(nWide), L'\0');
    MultiByteToWideChar(nCodePage, dwFlags, strText.data(), nLength, strWide.data(), nWide);
    return strWide;
}

} // namespace

std::wstring WideFromCp1252(std::string_view strText)
{
    return Decode(CP_WINDOWS_1252, 0, strText);
}

std::string Cp1252FromWide(std::wstring_view strText)
{
    if (strText.empty())
        return {};
    const int nLength = static_cast<int>(strText.size());
    const int nBytes = WideCharToMultiByte(CP_WINDOWS_1252, 0, strText.data(), nLength, nullptr, 0, "?", nullptr);
    if (nBytes <= 0)
        return {};
    std::string strBytes(static_cast<std::size_t>(nBytes), '\0');
    WideCharToMultiByte(CP_WINDOWS_1252, 0, strText.data(), nLength, strBytes.data(), nBytes, "?", nullptr);
    return strBytes;
}

std::wstring ListItemWide(std::string_view strText)
{
    // A lone byte E9 is not well-formed UTF-8, so it takes the Windows-1252 branch and still shows
    // as é.
    return ServerTextEncoding(strText) == ETextEncoding::Utf8 ? Decode(CP_UTF8, 0, strText)
                                                              : WideFromCp1252(strText);
}

std::string Utf8FromWide(std::wstring_view strText)
{
    if (strText.empty())
        return {};
    const int nLength = static_cast<int>(strText.size());
    // For CP_UTF8 both default-character arguments must be null, or the call fails.
    const int nBytes = WideCharToMultiByte(CP_UTF8, 0, strText.data(), nLength, nullptr, 0, nullptr, nullptr);
    if (nBytes <= 0)
        return {};
    std::string strBytes(static_cast<std::size_t>(nBytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, strText.data(), nLength, strBytes.data(), nBytes, nullptr, nullptr);
    return strBytes;
}

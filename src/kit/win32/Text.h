#pragma once
#include <string>
#include <string_view>

// Text conversions of the win32 back end. The program's texts are Windows-1252 and go to the
// platform's ...A functions as they are; these are for the places that need UTF-16.

// Windows-1252 to UTF-16 (dialog templates are UTF-16).
std::wstring WideFromCp1252(std::string_view strText);

// UTF-16 to Windows-1252; characters the code page cannot hold become '?'.
std::string Cp1252FromWide(std::wstring_view strText);

// The text a list row shows for strText: group names come from the server as bytes, and
// today's servers send UTF-8. Text that is valid UTF-8 is shown decoded as UTF-8, anything
// else as Windows-1252. (ASCII reads the same either way.)
std::wstring ListItemWide(std::string_view strText);

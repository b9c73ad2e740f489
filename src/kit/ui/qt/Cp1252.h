#pragma once
#include <string>
#include <string_view>

#include <QString>

#include "kit/sys/Secret.h"

// The program's 8-bit text is Windows-1252; Qt speaks Unicode. Qt 6 has no code page
// converter in its core, so the back end uses the kit's table (kit/sys/ServerText.h).

// Every byte maps to one character; the five bytes the code page leaves undefined map to the
// C1 control of the same number, as the platform's own conversion does.
QString FromCp1252(std::string_view str);

// Characters the code page cannot hold become '?'.
std::string ToCp1252(const QString& str);
// The same, appended to a secret (a password box's text).
void AppendCp1252(const QString& str, CSecret& secret);

// A list item's text, the news server's bytes: shown as UTF-8 when they are well-formed
// UTF-8, else as Windows-1252 (kit/sys/ServerText.h).
QString FromServerText(std::string_view str);

#pragma once
#include <string>
#include <string_view>

// Text from the server made safe to show on a terminal: control bytes (C0, DEL, and the C1
// controls whether raw or UTF-8 encoded) and bytes that are no UTF-8 are shown as \xNN, a
// backslash as \\, so no server can move the cursor, set the title, clear the screen or hide
// rows. Valid UTF-8 stays as it is.
std::string EscapeForTerminal(std::string_view text);

#pragma once

// Whether standard output / standard error go to a terminal (as opposed to a file or pipe).
bool IsStdoutTerminal();
bool IsStderrTerminal();

// Makes standard output write its bytes as given, so every output format writes the same
// bytes on every platform (Windows: no LF -> CR LF translation).
void SetStdoutBinary();

#include <optional>
#include <string>

#include "kit/sys/Secret.h"

// Shows strPrompt on the controlling terminal and reads one line from it without echo. Nothing
// when there is no terminal or the user ends the input. The text never passes a log; it is
// read into one block that no growth leaves behind unwiped. A signal that ends the program
// while echo is off (Ctrl+C) first turns the terminal's echo back on.
std::optional<CSecret> ReadSecretFromTerminal(const std::string& strPrompt);

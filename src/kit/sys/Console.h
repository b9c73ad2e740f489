#pragma once

// Whether standard output / standard error go to a terminal (as opposed to a file or pipe).
bool IsStdoutTerminal();
bool IsStderrTerminal();

// Makes standard output write its bytes as given, so every output format writes the same
// bytes on every platform (Windows: no LF -> CR LF translation).
void SetStdoutBinary();

// From now on Ctrl+C ends the program at once, as it would anyway; with bEraseLine (for a
// program whose standard error is a terminal) it first leaves that terminal at the start of an
// empty line: the line it shows (a progress line, the echoed ^C) is erased. Nothing buffered
// is written after: what has gone to standard output stays, the rest never goes. POSIX: the
// program ends by SIGINT (a shell shows status 130); Windows, which has no such status: exit
// status 130.
void EndOnInterrupt(bool bEraseLine);

#include <optional>
#include <string>

#include "kit/sys/Secret.h"

// Shows strPrompt on the controlling terminal and reads one line from it without echo. Nothing
// when there is no terminal or the user ends the input. The text never passes a log; it is
// read into one block that no growth leaves behind unwiped. A signal that ends the program
// while echo is off (Ctrl+C) first turns the terminal's echo back on.
std::optional<CSecret> ReadSecretFromTerminal(const std::string& strPrompt);

#pragma once

// Whether standard output / standard error go to a terminal (as opposed to a file or pipe).
bool IsStdoutTerminal();
bool IsStderrTerminal();

// Makes standard output write its bytes as given, so every output format writes the same
// bytes on every platform (Windows: no LF -> CR LF translation).
void SetStdoutBinary();

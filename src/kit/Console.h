#pragma once

// Whether standard output / standard error go to a terminal (as opposed to a file or pipe).
bool IsStdoutTerminal();
bool IsStderrTerminal();

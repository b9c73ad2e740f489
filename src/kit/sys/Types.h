#pragma once
// The kit's basic types. BOOL is the program's flag type: zero is false, any other value
// true (a hand-edited profile may hold 2 and must still read as "on").

using BOOL = int;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

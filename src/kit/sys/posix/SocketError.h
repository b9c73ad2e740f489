#pragma once
// The POSIX socket layer's errors as the Windows Sockets numbers the kit reports
// (kit/sys/AsyncSocket.h); the socket and its TLS sibling map with the same table.

// The number for an errno value (0 stays 0).
int MapErrno(int nErrno);

#pragma once
#include <cstdint>
#include <string>

// The few socket calls the test helpers make (the scripted server, the tests' own NNTP
// client), over each platform's sockets: POSIX in posix/, Windows Sockets in win32/.
using TestSocket = std::intptr_t;
constexpr TestSocket NO_SOCKET = -1;

// A listening socket on 127.0.0.1 (or ::1) at a port the system picks (written to nPort).
TestSocket ListenOnLoopback(int& nPort, bool bIpv6 = false);

// A socket bound to 127.0.0.1 at a port the system picks (written to nPort) that does not
// listen: connecting there is refused, and no other socket can take the port while it is open.
TestSocket BindOnLoopback(int& nPort);

// A connected socket to 127.0.0.1:nPort whose receives give up after nTimeoutSeconds of
// silence, or NO_SOCKET.
TestSocket ConnectToLoopback(int nPort, int nTimeoutSeconds);

// Waits up to nMilliseconds until a connection or data (or a close) is there.
bool WaitReadable(TestSocket s, int nMilliseconds);

TestSocket AcceptConnection(TestSocket listening);

// Bytes received (0: closed, negative: error or time-out).
int ReceiveSome(TestSocket s, char* pBuffer, int nLength);

// Sends everything; false when the peer has gone. Never raises a signal.
bool SendAll(TestSocket s, const std::string& strBytes);

void CloseSocket(TestSocket s);

// The text of the last socket error, for test messages.
std::string LastSocketError();

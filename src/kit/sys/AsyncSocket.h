#pragma once
#include <memory>
#include <string>

#include "kit/sys/Tls.h"

class CSocketBackEnd; // the platform's part (kit/sys/SocketBackEnd.h)

// Error numbers as Windows Sockets reports them: the program shows these numbers to the
// user, so every platform maps its own errors onto them.
enum : int {
    WSAEINTR = 10004,
    WSAEBADF = 10009,
    WSAEACCES = 10013,
    WSAEFAULT = 10014,
    WSAEINVAL = 10022,
    WSAEMFILE = 10024,
    WSAEWOULDBLOCK = 10035,
    WSAEINPROGRESS = 10036,
    WSAEALREADY = 10037,
    WSAENOTSOCK = 10038,
    WSAEMSGSIZE = 10040,
    WSAEPROTOTYPE = 10041,
    WSAEAFNOSUPPORT = 10047,
    WSAEADDRINUSE = 10048,
    WSAEADDRNOTAVAIL = 10049,
    WSAENETDOWN = 10050,
    WSAENETUNREACH = 10051,
    WSAENETRESET = 10052,
    WSAECONNABORTED = 10053,
    WSAECONNRESET = 10054,
    WSAENOBUFS = 10055,
    WSAEISCONN = 10056,
    WSAENOTCONN = 10057,
    WSAESHUTDOWN = 10058,
    WSAETIMEDOUT = 10060,
    WSAECONNREFUSED = 10061,
    WSAEHOSTDOWN = 10064,
    WSAEHOSTUNREACH = 10065,
    WSANOTINITIALISED = 10093,
    WSAHOST_NOT_FOUND = 11001, // the name does not resolve
    WSATRY_AGAIN = 11002,      // the resolver could not be asked now
    WSANO_RECOVERY = 11003,
    WSANO_DATA = 11004,        // the name has no address
};

constexpr int SOCKET_ERROR = -1;

// Starts the socket layer; false when it cannot start (the program then shows its start-up
// message and ends). Safe to call more than once.
bool AfxSocketInit();

// Makes the next AfxSocketInit fail, so the start-up failure path can be tested.
void AfxSocketInitFailForTesting(bool bFail);

// One non-blocking TCP stream socket over IPv6 or IPv4. No call waits for the network except
// name resolution in Connect, StartTls and the explicit WaitReadable. Deleting the object
// closes the socket at once without sending anything.
class CAsyncSocket {
public:
    CAsyncSocket();
    ~CAsyncSocket();
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;

    // Creates the socket, non-blocking, bound to any local address and port.
    bool Create();

    // Starts connecting to an address (IPv4 or IPv6) or a host name at the low 16 bits of
    // nPort. Every address the name resolves to is tried in turn: when one is refused or
    // unreachable, the next is started by the following Receive or WaitReadable, so the
    // caller's wait covers them all. True only when connected at once; usually false with
    // WSAEWOULDBLOCK while the connection completes. A name that does not resolve gives
    // WSAHOST_NOT_FOUND (or the resolver's other WSA code).
    bool Connect(const std::string& strHost, int nPort);

    // Waits (up to nTimeout ms in all) for the connection, then makes it a TLS connection to
    // strHost, checking the server's certificate (kit/sys/Tls.h). From then on Receive, Send and
    // WaitReadable carry the decrypted stream. On failure the socket is closed.
    CTlsResult StartTls(const std::string& strHost, const CTlsOptions& options, int nTimeout);

    // True once StartTls has succeeded.
    bool IsTls() const;

    // Bytes received (no terminator added), 0 when the peer has closed the connection, or
    // SOCKET_ERROR with the reason in GetLastError (WSAEWOULDBLOCK: nothing waiting yet,
    // also while the connection is still being made; anything else: the socket has failed).
    // A receive that delivers data sets the last error to 0.
    int Receive(void* pBuffer, int nLength);

    // Bytes accepted, or SOCKET_ERROR. Never raises a signal when the peer has gone.
    int Send(const void* pData, int nLength);

    // Waits up to nMilliseconds until data, a close or an error can be received; returns at
    // once when one is already there. True when something is there, false when the time ran
    // out. Used in place of a fixed pause, so a waiting reader wakes as soon as data arrives.
    // bOrWritable also ends the wait when a send can take bytes: for a reader that has bytes
    // of its own waiting to go.
    bool WaitReadable(int nMilliseconds, bool bOrWritable = false);

    // Waits up to nMilliseconds until a send can take bytes (or will report an error); returns
    // at once when it can already. True when it can, false when the time ran out.
    bool WaitWritable(int nMilliseconds);

    // Closes the socket without sending anything; later calls fail with WSAENOTSOCK.
    void Close();

    // The last error of this thread's socket calls (0 after a receive that brought data).
    static int GetLastError();

private:
    std::unique_ptr<CSocketBackEnd> m_pImpl;
};

#pragma once
// The seam between the socket contract (kit/sys/AsyncSocket.h) and a platform's sockets. The
// steps every platform takes alike (the state checks, the TLS routing, the error records) are
// written once, in AsyncSocket.cpp, over this class; each platform's file (posix/ or win32/
// AsyncSocket.cpp, chosen by the build) derives from it with only its own OS calls. No OS type
// appears here. Errors are Windows Sockets numbers.
#include <memory>
#include <string>

#include "kit/sys/TlsSession.h"

class CSocketBackEnd : public CTlsTransport {
public:
    virtual ~CSocketBackEnd() = default;

    // Closes the socket and forgets the name's addresses and the connect's outcome.
    virtual void Reset() = 0;

    // Resolves strHost (a name or an address, never empty) at strPort into the addresses to
    // try; 0, or the resolver's error.
    virtual int Resolve(const std::string& strHost, const std::string& strPort) = 0;

    // Starts connecting to the first address that takes it: 1 connected at once, 0 under way,
    // -1 no address left (the reason in nError).
    virtual int ConnectFirst(int& nError) = 0;

    // True while there is a socket to send on.
    virtual bool IsOpen() const = 0;

    // Why a receive or a wait cannot use the socket (the connect's failure, or WSAENOTSOCK);
    // 0 when it can.
    virtual int Unusable() const = 0;

    // A receive and a send on the plain socket, reported as CAsyncSocket reports them (the
    // count, or SOCKET_ERROR with the reason in nLastError).
    virtual int Receive(void* pBuffer, int nLength, int& nLastError) = 0;
    virtual int Send(const void* pData, int nLength, int& nLastError) = 0;

    // The waits of CAsyncSocket on the plain socket (nMilliseconds 0 or more).
    virtual bool WaitReadable(int nMilliseconds, bool bOrWritable) = 0;
    virtual bool WaitWritable(int nMilliseconds) = 0;

    bool m_bCreated = false;             // Create was called and no Close since
    std::unique_ptr<CTlsSession> m_pTls; // the TLS session once StartTls has succeeded
};

// The platform's back end (defined in its AsyncSocket.cpp).
std::unique_ptr<CSocketBackEnd> NewSocketBackEnd();

// Starts the platform's socket layer (AfxSocketInit); false when it cannot start.
bool StartSocketLayer();

// The last error of this thread's socket calls (CAsyncSocket::GetLastError), for the back end
// to set.
int& LastSocketError();

#pragma once
// The seam between the socket layer and the platform's TLS library, shaped like curl's vtls:
// one session interface, and one sibling behind it per platform (POSIX: posix/TlsOpenSsl.cpp
// over OpenSSL; Windows: win32/TlsSchannel.cpp over Schannel), chosen by the build. Every
// socket layer starts TLS through StartTlsSession, the one handshake path; only that path
// makes a session. No type of a TLS library leaves its sibling's file.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "kit/sys/Tls.h"

using TlsClock = std::chrono::steady_clock;

// One client TLS session over a connected non-blocking socket. Errors are Windows Sockets
// numbers (kit/sys/AsyncSocket.h), whatever the platform.
class CTlsSession {
public:
    virtual ~CTlsSession() = default;

    // Runs the client handshake on the connected non-blocking socket nSocket (a file
    // descriptor or a SOCKET), waiting for it until deadline, and checks the certificate
    // against strHost.
    virtual CTlsResult Handshake(std::uintptr_t nSocket, const std::string& strHost, const CTlsOptions& options,
                                 TlsClock::time_point deadline) = 0;

    // Decrypted bytes (> 0), 0 when the peer closed the connection, or -1 with the reason in
    // nError (WSAEWOULDBLOCK while a record is incomplete).
    virtual int Receive(void* pBuffer, int nLength, int& nError) = 0;

    // Bytes accepted (all of them), or -1 with nError.
    virtual int Send(const void* pData, int nLength, int& nError) = 0;

    // True when decrypted bytes, or a whole record to decrypt, wait inside the session, so
    // the socket may look idle.
    virtual bool HasPending() const = 0;
};

// A new session of the platform's sibling (defined in the sibling's file).
std::unique_ptr<CTlsSession> NewTlsSession();

// What the handshake path asks of a platform's socket.
class CTlsTransport {
public:
    // Waits until deadline for the TCP connection, trying the next address of the name where
    // one fails. A failure is NotConnected with the platform's words, the socket's last error
    // set to the reason.
    virtual CTlsResult WaitConnected(TlsClock::time_point deadline) = 0;

    // The connected socket, for the session.
    virtual std::uintptr_t Handle() const = 0;

protected:
    ~CTlsTransport() = default;
};

// The one handshake path of every socket layer's StartTls: waits (up to nTimeout ms in all)
// for the connection, then runs the sibling's handshake over it. On success pSession holds
// the session and nLastError is 0; on failure the caller closes the socket, nLastError
// holding the connection's reason, or WSAECONNABORTED after a failed handshake.
CTlsResult StartTlsSession(CTlsTransport& transport, const std::string& strHost, const CTlsOptions& options,
                           int nTimeout, std::unique_ptr<CTlsSession>& pSession, int& nLastError);

// A receive or send through the session, reported as CAsyncSocket reports them: the count,
// or SOCKET_ERROR with the reason in nLastError (0 after success).
int ReceiveThroughTls(CTlsSession& session, void* pBuffer, int nLength, int& nLastError);
int SendThroughTls(CTlsSession& session, const void* pData, int nLength, int& nLastError);

// Milliseconds from now until deadline, 0 when it has passed, at most 1000 s: a wait inside a
// sibling.
int MillisecondsLeft(TlsClock::time_point deadline);

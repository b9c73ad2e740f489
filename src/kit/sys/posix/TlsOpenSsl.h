#pragma once
// The POSIX sibling of the kit's TLS contract (kit/Tls.h), over OpenSSL. Only the socket
// layer (posix/AsyncSocket.cpp) uses it; no OpenSSL type leaves posix/TlsOpenSsl.cpp.
#include <chrono>
#include <memory>
#include <string>

#include "kit/sys/Tls.h"

class COpenSslSession {
public:
    COpenSslSession();
    ~COpenSslSession();
    COpenSslSession(const COpenSslSession&) = delete;
    COpenSslSession& operator=(const COpenSslSession&) = delete;

    // Runs the client handshake on the connected non-blocking socket nSocket, waiting for it
    // until deadline, and checks the certificate against strHost.
    CTlsResult Handshake(int nSocket, const std::string& strHost, const CTlsOptions& options,
                         std::chrono::steady_clock::time_point deadline);

    // Decrypted bytes (> 0), 0 when the peer closed the connection, or -1 with an errno-style
    // reason in nErrno (EWOULDBLOCK while a record is incomplete).
    int Receive(void* pBuffer, int nLength, int& nErrno);

    // Bytes accepted (all of them), or -1 with nErrno.
    int Send(const void* pData, int nLength, int& nErrno);

    // True when decrypted bytes wait inside the library, so the socket may look idle.
    bool HasPending() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

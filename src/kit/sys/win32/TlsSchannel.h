#pragma once
// The Windows sibling of the kit's TLS contract (kit/Tls.h), over Schannel, the platform's own
// TLS. Only the socket layer (win32/AsyncSocket.cpp) uses it; no Schannel or CryptoAPI type
// leaves win32/TlsSchannel.cpp.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "kit/sys/Tls.h"

class CSchannelSession {
public:
    CSchannelSession();
    ~CSchannelSession();
    CSchannelSession(const CSchannelSession&) = delete;
    CSchannelSession& operator=(const CSchannelSession&) = delete;

    // Runs the client handshake on the connected non-blocking socket nSocket (a SOCKET),
    // waiting for it until deadline, and checks the certificate against strHost.
    CTlsResult Handshake(std::uintptr_t nSocket, const std::string& strHost, const CTlsOptions& options,
                         std::chrono::steady_clock::time_point deadline);

    // Decrypted bytes (> 0), 0 when the peer closed the connection, or -1 with a Windows
    // Sockets reason in nError (WSAEWOULDBLOCK while a record is incomplete).
    int Receive(void* pBuffer, int nLength, int& nError);

    // Bytes accepted (all of them), or -1 with nError.
    int Send(const void* pData, int nLength, int& nError);

    // True when decrypted bytes, or a whole record to decrypt, wait here, so the socket may
    // look idle.
    bool HasPending() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

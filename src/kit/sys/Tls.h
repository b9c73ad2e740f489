#pragma once
#include <string>

// TLS over a connected CAsyncSocket: the kit's contract, the same on every platform. Each
// platform has one sibling behind the session interface (kit/sys/TlsSession.h) that
// implements it with the platform's well-kept library (POSIX: OpenSSL, in
// posix/TlsOpenSsl.cpp; Windows: Schannel, in win32/TlsSchannel.cpp); no other code calls
// that library.
//
// What every sibling guarantees: TLS 1.2 or later, no compression, the server's certificate
// checked against the system's trust store (plus the one extra CA file the user named) and
// against the host name or address the user typed. A failed check ends the handshake: the
// caller never falls back to plain text.

enum class ETlsFailure {
    None,
    Unavailable,   // no TLS library could be loaded or set up
    NotConnected,  // the TCP connection failed or did not complete in time
    TimedOut,      // the handshake did not finish within the time-out
    Expired,       // the certificate has expired (or is not valid yet)
    WrongHost,     // the certificate is for another host name or address
    UnknownIssuer, // no trusted CA issued it (self-signed, private CA not trusted)
    BadCertificate, // any other reason the certificate was refused
    CaFile,        // the extra CA file could not be read
    Handshake,     // the peer spoke no TLS we accept, or broke off
};

struct CTlsResult {
    ETlsFailure m_eFailure = ETlsFailure::None;
    std::string m_strDetail; // the library's own words, for the curious; never a secret

    bool Ok() const { return m_eFailure == ETlsFailure::None; }
};

// What the user asked for besides the system's trust store.
struct CTlsOptions {
    std::string m_strCaFile; // one more CA certificate (PEM) to trust; empty: none
};

// One line for the user: what failed and why, naming the reason.
std::string DescribeTlsFailure(const CTlsResult& result);

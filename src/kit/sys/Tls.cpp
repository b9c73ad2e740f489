/*
 * Turns the outcome of a TLS start into a fixed English sentence, chosen by the failure kind
 * alone; m_strDetail is not included, so a caller wanting the library's words must add them.
 */
#include "kit/sys/Tls.h"

std::string DescribeTlsFailure(const CTlsResult& result)
{
    switch (result.m_eFailure) {
    case ETlsFailure::None: return "TLS connection established";
    case ETlsFailure::Unavailable: return "TLS is not available on this system";
    case ETlsFailure::NotConnected: return "no connection for TLS";
    case ETlsFailure::TimedOut: return "the TLS handshake did not finish in time";
    case ETlsFailure::Expired: return "the server's certificate has expired or is not valid yet";
    case ETlsFailure::WrongHost: return "the server's certificate is for another host (wrong host)";
    case ETlsFailure::UnknownIssuer:
        return "the server's certificate was issued by an unknown issuer (not trusted here)";
    case ETlsFailure::BadCertificate: return "the server's certificate was refused";
    case ETlsFailure::CaFile: return "the CA file could not be read";
    case ETlsFailure::Handshake: return "the TLS handshake failed";
    }
    // The switch has no default, so a compiler can warn about an unhandled enumerator; this covers
    // values outside the enum.
    return "TLS failed";
}

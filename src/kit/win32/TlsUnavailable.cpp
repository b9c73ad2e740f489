// TLS on Windows: the Schannel sibling of posix/TlsOpenSsl.cpp is still to be written. Until
// then a TLS connection fails with a clear reason; it never falls back to plain text.
#include "kit/AsyncSocket.h"

CTlsResult CAsyncSocket::StartTls(const std::string&, const CTlsOptions&, int)
{
    Close();
    return {ETlsFailure::Unavailable, "this build has no TLS yet"};
}

bool CAsyncSocket::IsTls() const
{
    return false;
}

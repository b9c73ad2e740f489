#pragma once
// The Schannel sibling's certificate checks (win32/SchannelCertificate.cpp): Schannel is told
// to check nothing itself, so the same rules hold on every Windows version; the server's
// chain is built and checked here by the CryptoAPI against the system's trust store, the one
// extra CA file the user named, and the host name or address the user typed.
#include <windows.h>
#include <wincrypt.h>

#include <string>

#include "kit/sys/Tls.h"

// A code as hex digits ("0x800B0109"), for the detail of a failure.
std::string HexCode(unsigned long nCode);

// The platform's name of a status or policy code a user may meet ("CERT_E_EXPIRED"), else the
// code in hex.
std::string StatusText(unsigned long nCode);

// Why the extra CA file (PEM) cannot be used; empty when it can.
std::string CaFileProblem(const std::string& strPath);

// Checks the certificate the server sent (pServer, with the chain it sent in its store) for
// strHost: the chain to a root the system trusts or to the extra CA, dates, usage and name.
CTlsResult CheckServerCertificate(PCCERT_CONTEXT pServer, std::wstring& strHost, const CTlsOptions& options);

// The Schannel sibling's certificate checks, over the CryptoAPI's chain functions.
#include "kit/sys/win32/SchannelCertificate.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

// Checks a server's certificate with the CryptoAPI in two steps: a chain is built from the
// system's stores, the server's own certificates and an optional CA file, then the SSL policy
// judges that chain for the host name. CheckServerCertificate drives this; LoadCaFile feeds it and
// VerifySslPolicy may run twice, the second time only for a root found in the CA file. The
// policy's code then becomes both a failure kind and a text for the user. Small owner structs free
// the handles, so each early return is enough by itself.
std::string HexCode(unsigned long nCode)
{
    // Room for "0x", eight digits and the closing zero, 11 characters in all; the width of 8 pads
    // small codes, so 5 gives "0x00000005".
    char szText[16];
    std::snprintf(szText, sizeof szText, "0x%08lX", nCode);
    return szText;
}

std::string StatusText(unsigned long nCode)
{
    // The platform defines these codes as signed HRESULTs; the casts bring them to the parameter's
    // unsigned type, so that the comparison below is between like values.
    struct {
        unsigned long nCode;
        const char* pszName;
    } static const names[] = {
        {static_cast<unsigned long>(CERT_E_EXPIRED), "CERT_E_EXPIRED"},
        {static_cast<unsigned long>(CERT_E_VALIDITYPERIODNESTING), "CERT_E_VALIDITYPERIODNESTING"},
        {static_cast<unsigned long>(CERT_E_CN_NO_MATCH), "CERT_E_CN_NO_MATCH"},
        {static_cast<unsigned long>(CERT_E_UNTRUSTEDROOT), "CERT_E_UNTRUSTEDROOT"},
        {static_cast<unsigned long>(CERT_E_UNTRUSTEDCA), "CERT_E_UNTRUSTEDCA"},
        {static_cast<unsigned long>(CERT_E_CHAINING), "CERT_E_CHAINING"},
        {static_cast<unsigned long>(CERT_E_WRONG_USAGE), "CERT_E_WRONG_USAGE"},
        {static_cast<unsigned long>(CERT_E_REVOKED), "CERT_E_REVOKED"},
        {static_cast<unsigned long>(CERT_E_ROLE), "CERT_E_ROLE"},
        {static_cast<unsigned long>(TRUST_E_CERT_SIGNATURE), "TRUST_E_CERT_SIGNATURE"},
        {static_cast<unsigned long>(TRUST_E_BASIC_CONSTRAINTS), "TRUST_E_BASIC_CONSTRAINTS"},
        {static_cast<unsigned long>(SEC_E_ALGORITHM_MISMATCH), "SEC_E_ALGORITHM_MISMATCH"},
        {static_cast<unsigned long>(SEC_E_ILLEGAL_MESSAGE), "SEC_E_ILLEGAL_MESSAGE"},
        {static_cast<unsigned long>(SEC_E_INTERNAL_ERROR), "SEC_E_INTERNAL_ERROR"},
        {static_cast<unsigned long>(SEC_E_UNSUPPORTED_FUNCTION), "SEC_E_UNSUPPORTED_FUNCTION"},
        {static_cast<unsigned long>(SEC_E_SECPKG_NOT_FOUND), "SEC_E_SECPKG_NOT_FOUND"},
        {static_cast<unsigned long>(SEC_E_NO_CREDENTIALS), "SEC_E_NO_CREDENTIALS"},
        {static_cast<unsigned long>(SEC_E_DECRYPT_FAILURE), "SEC_E_DECRYPT_FAILURE"},
        {static_cast<unsigned long>(SEC_E_MESSAGE_ALTERED), "SEC_E_MESSAGE_ALTERED"},
        {static_cast<unsigned long>(SEC_E_UNTRUSTED_ROOT), "SEC_E_UNTRUSTED_ROOT"},
        {static_cast<unsigned long>(SEC_E_CERT_EXPIRED), "SEC_E_CERT_EXPIRED"},
        {static_cast<unsigned long>(SEC_E_WRONG_PRINCIPAL), "SEC_E_WRONG_PRINCIPAL"},
    };
    for (const auto& name : names)
        if (name.nCode == nCode)
            return name.pszName;
    return HexCode(nCode);
}

namespace {

ETlsFailure FailureOfPolicyError(unsigned long nError)
{
    // Back to the signed type of the CERT_E constants, which are negative and would not fit
    // unsigned case labels.
    switch (static_cast<HRESULT>(nError)) {
    case CERT_E_EXPIRED:
    case CERT_E_VALIDITYPERIODNESTING:
        return ETlsFailure::Expired;
    case CERT_E_CN_NO_MATCH:
        return ETlsFailure::WrongHost;
    case CERT_E_UNTRUSTEDROOT:
    case CERT_E_UNTRUSTEDCA:
    case CERT_E_CHAINING:
        return ETlsFailure::UnknownIssuer;
    // Revocation, wrong usage, bad signatures and unlisted codes share this kind; the exact code
    // still reaches the user through StatusText.
    default:
        return ETlsFailure::BadCertificate;
    }
}

// The certificates of a PEM file (one or more "BEGIN CERTIFICATE" blocks); empty with
// strError set when the file cannot be read or holds none.
std::vector<PCCERT_CONTEXT> LoadCaFile(const std::string& strPath, std::string& strError)
{
    // The caller owns the contexts returned and must free each one. The result is all or nothing:
    // one bad block discards the certificates read before it.
    std::vector<PCCERT_CONTEXT> certificates;
    std::ifstream file(strPath, std::ios::binary);
    if (!file) {
        strError = strPath + ": cannot be read";
        return certificates;
    }
    const std::string strText((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    static const std::string strBegin = "-----BEGIN CERTIFICATE-----";
    static const std::string strEnd = "-----END CERTIFICATE-----";
    std::size_t nPos = 0;
    while ((nPos = strText.find(strBegin, nPos)) != std::string::npos) {
        const std::size_t nEnd = strText.find(strEnd, nPos);
        // A last block without its end line is left out and is no error by itself; the
        // certificates before it still count.
        if (nEnd == std::string::npos)
            break;
        const std::string strBlock = strText.substr(nPos, nEnd + strEnd.size() - nPos);
        // Moved on before decoding, so that the next search starts behind this block and does not
        // find it again.
        nPos = nEnd + strEnd.size();
        // The first call, with no buffer, only asks for the decoded size; the second one fills a
        // buffer of that size.
        DWORD nBytes = 0;
        if (!CryptStringToBinaryA(strBlock.data(), static_cast<DWORD>(strBlock.size()), CRYPT_STRING_BASE64HEADER,
                                  nullptr, &nBytes, nullptr, nullptr)) {
            strError = strPath + ": a certificate that is not Base64";
            break;
        }
        std::vector<BYTE> der(nBytes);
        CryptStringToBinaryA(strBlock.data(), static_cast<DWORD>(strBlock.size()), CRYPT_STRING_BASE64HEADER,
                             der.data(), &nBytes, nullptr, nullptr);
        const PCCERT_CONTEXT pCertificate =
            CertCreateCertificateContext(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, der.data(), nBytes);
        if (pCertificate == nullptr) {
            strError = strPath + ": not a certificate (" + HexCode(GetLastError()) + ")";
            break;
        }
        certificates.push_back(pCertificate);
    }
    if (strError.empty() && certificates.empty())
        strError = strPath + ": no PEM certificate in it";
    // Frees what was already loaded, so that an error always comes with an empty list and callers
    // have nothing to release.
    if (!strError.empty()) {
        for (const PCCERT_CONTEXT pCertificate : certificates)
            CertFreeCertificateContext(pCertificate);
        certificates.clear();
    }
    return certificates;
}

// Compares the whole encoded certificates, not their names: another certificate with the same
// subject but a different key does not match. The lengths come first, so memcmp stays within both
// buffers.
bool SameCertificate(PCCERT_CONTEXT pFirst, PCCERT_CONTEXT pSecond)
{
    return pFirst->cbCertEncoded == pSecond->cbCertEncoded &&
           std::memcmp(pFirst->pbCertEncoded, pSecond->pbCertEncoded, pFirst->cbCertEncoded) == 0;
}

// Owners of the CryptoAPI handles a check uses, freed on every way out.
struct CCertificateOwner {
    PCCERT_CONTEXT m_p = nullptr;
    ~CCertificateOwner()
    {
        if (m_p != nullptr)
            CertFreeCertificateContext(m_p);
    }
};

// Null means nothing is held. Do not copy an owner: both copies would release the same handle.
struct CStoreOwner {
    HCERTSTORE m_h = nullptr;
    ~CStoreOwner()
    {
        if (m_h != nullptr)
            CertCloseStore(m_h, 0);
    }
};

struct CChainOwner {
    PCCERT_CHAIN_CONTEXT m_p = nullptr;
    ~CChainOwner()
    {
        if (m_p != nullptr)
            CertFreeCertificateChain(m_p);
    }
};

// The SSL policy's verdict on the chain for the server name: 0 or the policy's error.
unsigned long VerifySslPolicy(PCCERT_CHAIN_CONTEXT pChain, std::wstring& strServer, DWORD nPolicyFlags)
{
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA extra{};
    extra.cbSize = sizeof extra;
    extra.dwAuthType = AUTHTYPE_SERVER;
    // The policy structure takes a non-const pointer, which is why the name comes in as a
    // non-const reference. The string must outlive the call below.
    extra.pwszServerName = strServer.data();
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof policy;
    policy.dwFlags = nPolicyFlags;
    policy.pvExtraPolicyPara = &extra;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    // A false return means the check itself could not run. The fallback keeps the result from
    // being 0, which callers read as a pass.
    if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, pChain, &policy, &status))
        return static_cast<unsigned long>(GetLastError() != 0 ? GetLastError() : static_cast<DWORD>(CERT_E_CHAINING));
    return status.dwError;
}

} // namespace

std::string CaFileProblem(const std::string& strPath)
{
    std::string strError;
    // The load sets strError before the loop starts; after an error the list is empty and the loop
    // does nothing.
    for (const PCCERT_CONTEXT p : LoadCaFile(strPath, strError))
        CertFreeCertificateContext(p);
    return strError;
}

// The caller keeps ownership of pServer. Problems in setting up the check are returned at once,
// each with its own kind; only a finished chain gets to the policy.
CTlsResult CheckServerCertificate(PCCERT_CONTEXT pServer, std::wstring& strHost, const CTlsOptions& options)
{

    // The chain is built from the system's stores plus what the server sent and the extra CA.
    CStoreOwner extra, additional;
    std::vector<PCCERT_CONTEXT> authorities;
    // Holds a reference, so it also frees what is assigned to the list later. Declared after the
    // vector, it is destroyed first, while the list still exists.
    struct CAuthoritiesOwner {
        std::vector<PCCERT_CONTEXT>& m_list;
        ~CAuthoritiesOwner()
        {
            for (const PCCERT_CONTEXT p : m_list)
                CertFreeCertificateContext(p);
        }
    } authoritiesOwner{authorities};
    // A collection joins several stores for searching, so the chain builder can be given one
    // handle for both sources.
    additional.m_h = CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr);
    if (additional.m_h == nullptr)
        return {ETlsFailure::Unavailable, "no certificate store (" + HexCode(GetLastError()) + ")"};
    if (pServer->hCertStore != nullptr)
        CertAddStoreToCollection(additional.m_h, pServer->hCertStore, 0, 0);
    if (!options.m_strCaFile.empty()) {
        std::string strError;
        authorities = LoadCaFile(options.m_strCaFile, strError);
        // A CA file that cannot be used ends the check, rather than going on as if none had been
        // named.
        if (!strError.empty())
            return {ETlsFailure::CaFile, strError};
        extra.m_h = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
        if (extra.m_h == nullptr)
            return {ETlsFailure::Unavailable, "no certificate store (" + HexCode(GetLastError()) + ")"};
        // The store takes its own reference or copy, so the list's contexts are still freed by
        // their owner.
        for (const PCCERT_CONTEXT pAuthority : authorities)
            CertAddCertificateContextToStore(extra.m_h, pAuthority, CERT_STORE_ADD_ALWAYS, nullptr);
        CertAddStoreToCollection(additional.m_h, extra.m_h, 0, 0);
    }

    LPSTR usages[] = {const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH)};
    CERT_CHAIN_PARA para{};
    para.cbSize = sizeof para;
    para.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
    para.RequestedUsage.Usage.cUsageIdentifier = 1;
    para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    CChainOwner chain;
    // Success means only that a chain was built, not that it is good: an expired date or unknown
    // root is recorded in it and judged by the policy below. The null time stands for now.
    if (!CertGetCertificateChain(nullptr, pServer, nullptr, additional.m_h, &para, 0, nullptr, &chain.m_p))
        return {ETlsFailure::BadCertificate, "no certificate chain (" + HexCode(GetLastError()) + ")"};

    unsigned long nError = VerifySslPolicy(chain.m_p, strHost, 0);
    if (nError == static_cast<unsigned long>(CERT_E_UNTRUSTEDROOT) && !authorities.empty() && chain.m_p->cChain > 0) {
        // The system does not trust the root: accepted only when the root is the extra CA
        // itself; everything else (dates, name, usage, signatures) is still checked.
        const PCERT_SIMPLE_CHAIN pSimple = chain.m_p->rgpChain[0];
        // Elements run from the server's certificate at index 0 towards the root, so in a chain of
        // three the root is at index 2.
        const PCCERT_CONTEXT pRoot =
            pSimple->cElement > 0 ? pSimple->rgpElement[pSimple->cElement - 1]->pCertContext : nullptr;
        const bool bOurs = pRoot != nullptr && std::any_of(authorities.begin(), authorities.end(), [&](PCCERT_CONTEXT p) {
                               return SameCertificate(p, pRoot);
                           });
        // The flag waives just the unknown root. With an expired server certificate, the second
        // verdict is CERT_E_EXPIRED and the result is still Expired.
        if (bOurs)
            nError = VerifySslPolicy(chain.m_p, strHost, CERT_CHAIN_POLICY_ALLOW_UNKNOWN_CA_FLAG);
    }
    if (nError != 0)
        return {FailureOfPolicyError(nError), StatusText(nError)};
    return {};
}

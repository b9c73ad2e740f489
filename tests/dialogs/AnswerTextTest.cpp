// The Answer box's texts while the program works.
#include <gtest/gtest.h>

#include "kestrum/AnswerText.h"

namespace {

// With no group total the answer counts the rows found so far. With a total it names the GROUP
// command under way, one more than the counts already in: 1233 rows give 1,234. The result is held
// at the total, so 5000 of 5000 does not become 5,001.
TEST(AnswerText, SearchProgress)
{
    struct {
        std::size_t nRows;
        std::size_t nGroups;
        const char* pszText;
    } const cases[] = {
        {0, 0, "0 groups so far"},
        {1, 0, "1 group so far"},
        {12345, 0, "12,345 groups so far"},
        {0, 5000, "GROUP 1 of 5,000"},          // the first GROUP under way
        {1233, 5000, "GROUP 1,234 of 5,000"},
        {5000, 5000, "GROUP 5,000 of 5,000"},   // every count in: never past the end
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchProgressAnswer(c.nRows, c.nGroups), c.pszText) << c.nRows << " " << c.nGroups;
}

TEST(AnswerText, Connecting)
{
    // The text ends in the single byte 0x85, not in three dots. A host that itself contains colons
    // is put in brackets so that the port can be told apart from the address.
    EXPECT_EQ(ConnectingAnswer("news.example.net", 119), "connecting to news.example.net:119\x85");
    EXPECT_EQ(ConnectingAnswer("::1", 563), "connecting to [::1]:563\x85");
}

// Why a connect failed, for each way it can: what failed, where, and what the user can do.
TEST(AnswerText, ConnectFailure)
{
    // Builds the result of a failed connect. The defaults leave out the failure text and the TLS
    // reason, which the plain socket errors do not need.
    const auto failed = [](EConnectFailure eFailure, int nError, std::string strFailure = {},
                           ETlsFailure eTls = ETlsFailure::None) {
        CConnectResult result;
        result.m_eFailure = eFailure;
        result.m_nGreetingError = nError;
        result.m_strFailure = std::move(strFailure);
        result.m_eTlsFailure = eTls;
        return result;
    };
    // Used both as the failure text given in and as the start of the expected answer, which shows
    // that the text is kept and the advice added after it.
    const std::string strUntrusted =
        "TLS: the server's certificate was issued by an unknown issuer (not trusted here)";
    // The failure kind, the socket error and the read error together pick the text. With no
    // failure kind, WSAEWOULDBLOCK and Silent mean that the greeting never came in time, while
    // error 0 and Closed mean that the server hung up first. Advice about Setup follows only where
    // the CA file can help: an unknown issuer or an unreadable CA file, but not a wrong host.
    struct {
        CConnectResult result;
        EReadError eRead;
        const char* pszServer;
        std::string strText;
    } const cases[] = {
        {failed(EConnectFailure::HostNotFound, WSAHOST_NOT_FOUND, "host not found"), EReadError::None,
         "news.exmaple.org", "host not found: news.exmaple.org"},
        {failed(EConnectFailure::None, WSAECONNREFUSED), EReadError::Closed, "news.example.org",
         "connection refused by news.example.org:119"},
        {failed(EConnectFailure::None, WSAECONNREFUSED), EReadError::Closed, "::1", "connection refused by [::1]:119"},
        {failed(EConnectFailure::None, WSAETIMEDOUT), EReadError::Closed, "news.example.org",
         "no connection to news.example.org:119: timed out"},
        {failed(EConnectFailure::None, WSAENETUNREACH), EReadError::Closed, "news.example.org",
         "no route to news.example.org:119"},
        {failed(EConnectFailure::None, WSAEWOULDBLOCK), EReadError::Silent, "news.example.org",
         "no greeting within 10000 ms"},
        {failed(EConnectFailure::None, 0), EReadError::Closed, "news.example.org",
         "news.example.org:119 closed the connection without a greeting"},
        {failed(EConnectFailure::Tls, 0, strUntrusted, ETlsFailure::UnknownIssuer), EReadError::None,
         "news.example.org", strUntrusted + "; to trust its CA, name the CA's file in Setup (CA file)"},
        {failed(EConnectFailure::Tls, 0, "TLS: the CA file could not be read (ca.pem: cannot be read)",
                ETlsFailure::CaFile),
         EReadError::None, "news.example.org",
         "TLS: the CA file could not be read (ca.pem: cannot be read); check the CA file in Setup"},
        {failed(EConnectFailure::Tls, 0, "TLS: the server's certificate is for another host (wrong host)",
                ETlsFailure::WrongHost),
         EReadError::None, "news.example.org", "TLS: the server's certificate is for another host (wrong host)"},
        {failed(EConnectFailure::NoStartTls, 0, "the server refused STARTTLS: 502 no"), EReadError::None,
         "news.example.org", "the server refused STARTTLS: 502 no"},
    };
    // Port 119 and the time-out of 10000 ms are the same for every case and reappear in the texts
    // that mention them.
    for (const auto& c : cases)
        EXPECT_EQ(ConnectFailureAnswer(c.result, c.pszServer, 119, 10000, c.eRead), c.strText);
}

} // namespace

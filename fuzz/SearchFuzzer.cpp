// A server's bytes through the real connection and search: greeting, capabilities, STARTTLS,
// the login, drain, the search command's reply, the listing, GROUP replies (pipelined where
// the capabilities allow), reconnects. The bytes arrive as the kit's socket stand-in
// (kit/fuzz) hands them over. Input: two bytes of switches, four bytes seeding the stand-in's
// chances, then the server's bytes.
//
// First switch byte: 1 and 2, the Fast setting of the first and the second search; 4, a sink
// that holds 3 rows; 8, the orderly server that answers command by command (replies separated
// by STANDIN_NEXT_REPLY), else the unruly one; 16 and 32 (a number 0 to 3), the login: none, a
// user whose password is given and may go over plain text, the same user kept from plain
// text, a user who gives no password; 64 and 128 (0 to 3), the connection: plain, STARTTLS,
// TLS, plain with the way forced (kestrum-find's --counts, --estimated). Second: 1, the user
// logs in only when the server asks (a 480), not at connect.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "kit/sys/Secret.h"
#include "kit/sys/fuzz/StandIn.h"
#include "nntp/Connection.h"
#include "nntp/GroupSearch.h"
#include "nntp/SearchOutcomeText.h"
#include "nntp/Session.h"

namespace {

class CCountingSink : public CResultSink {
public:
    void AddResult(std::string_view name, std::int64_t) override
    {
        // A name is never empty and never holds a line end: it came from one listing line.
        if (name.empty() || name.find_first_of("\r\n") != std::string_view::npos)
            std::abort();
        ++m_nRows;
    }
    bool IsFull() const override { return m_nRows >= m_nMaxRows; }
    std::size_t m_nRows = 0;
    std::size_t m_nMaxRows = 1000;
};

enum class ELogin { None, Plain, TlsOnly, NoPassword };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    if (nSize < 6)
        return 0;
    const std::uint8_t nSwitches = pData[0];
    const bool bLoginWhenAsked = (pData[1] & 1) != 0;
    const std::uint32_t nSeed = pData[2] | (pData[3] << 8) | (pData[4] << 16) | (static_cast<std::uint32_t>(pData[5]) << 24);
    StandInSetServerBytes(pData + 6, nSize - 6, nSeed, (nSwitches & 8) != 0);
    const auto eLogin = static_cast<ELogin>((nSwitches >> 4) & 3);
    const int nWay = (nSwitches >> 6) & 3;

    CSession session;
    CConnection& connection = session.Connection();
    connection.SetReadTimeout(0); // a moment without data is silence: no real waiting
    connection.SetLimits(2048, 64 * 1024);
    if (nWay == 1 || nWay == 2)
        session.SetSecurity(nWay == 1 ? ESecurity::StartTls : ESecurity::Tls);
    int nPasswordsAsked = 0;
    if (eLogin != ELogin::None) {
        session.SetLogin(
            "fuzz",
            [&](const std::string& strUser) -> std::optional<CSecret> {
                if (strUser != "fuzz")
                    std::abort();
                ++nPasswordsAsked;
                if (eLogin == ELogin::NoPassword)
                    return std::nullopt;
                return std::optional<CSecret>(std::in_place, "secret");
            },
            eLogin != ELogin::TlsOnly, bLoginWhenAsked ? ELoginTime::WhenAsked : ELoginTime::AtConnect);
    }
    int nConnects = 0;
    const auto connect = [&] {
        ++nConnects;
        const CConnectResult result = session.Connect("news.example", 119, 0);
        // A login that was never tried cannot have failed, and no password leaves the
        // program over plain text unless the user allowed it.
        if (result.m_eFailure == EConnectFailure::Login && (eLogin == ELogin::None || bLoginWhenAsked))
            std::abort();
        if (result.m_eFailure == EConnectFailure::Login &&
            DescribeLogin(result.m_eLogin, session.GetLoginReply()).find('\n') != std::string::npos)
            std::abort(); // one line for the user
        if (nPasswordsAsked > 0 && eLogin == ELogin::TlsOnly)
            std::abort();
    };
    connect();
    CGroupSearch search(session, connect);
    if (nWay == 3)
        search.ForceWay();
    CCountingSink sink;
    sink.m_nMaxRows = (nSwitches & 4) ? 3 : 1000;
    const CSearchOutcome first = search.Run("comp", (nSwitches & 1) != 0, sink);
    if (first.m_nRows != sink.m_nRows || DescribeOutcome(first).find('\n') != std::string::npos ||
        DescribeSearchWay(first).find('\n') != std::string::npos)
        std::abort();
    // Over TLS or STARTTLS, which the stand-in cannot speak, nothing is ever searched.
    if ((nWay == 1 || nWay == 2) && first.m_nRows > 0)
        std::abort();
    const CSearchOutcome second = search.Run("", (nSwitches & 2) != 0, sink);
    if (second.m_eOutcome == ESearchOutcome::Done && second.m_nRows > 0 && nConnects > 8)
        std::abort(); // cannot happen: every reconnect after the bytes ran out brings nothing
    if (nPasswordsAsked > 0 && eLogin == ELogin::TlsOnly)
        std::abort();
    session.Quit(0);
    return 0;
}

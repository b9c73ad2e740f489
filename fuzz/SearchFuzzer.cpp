// A server's bytes through the real connection and search: greeting, drain, the search
// command's reply, the listing, GROUP replies, reconnects. The bytes arrive in pieces of
// random size with random pauses (the kit's socket stand-in, kit/fuzz). Input: one byte of
// switches, four bytes seeding the pieces, then the server's bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kit/fuzz/StandIn.h"
#include "nntp/Connection.h"
#include "nntp/GroupSearch.h"
#include "nntp/SearchOutcomeText.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    if (nSize < 5)
        return 0;
    const std::uint8_t nSwitches = pData[0];
    const std::uint32_t nSeed = pData[1] | (pData[2] << 8) | (pData[3] << 16) | (static_cast<std::uint32_t>(pData[4]) << 24);
    StandInSetServerBytes(pData + 5, nSize - 5, nSeed);

    CConnection connection;
    connection.SetReadTimeout(0); // a moment without data is silence: no real waiting
    connection.SetLimits(2048, 64 * 1024);
    int nConnects = 0;
    const auto connect = [&] {
        ++nConnects;
        connection.Connect("news.example", 119, 0);
    };
    connect();
    CGroupSearch search(connection, connect);
    CCountingSink sink;
    sink.m_nMaxRows = (nSwitches & 4) ? 3 : 1000;
    const CSearchOutcome first = search.Run("comp", (nSwitches & 1) != 0, sink);
    if (first.m_nRows != sink.m_nRows || DescribeOutcome(first).find('\n') != std::string::npos)
        std::abort();
    const CSearchOutcome second = search.Run("", (nSwitches & 2) != 0, sink);
    if (second.m_eOutcome == ESearchOutcome::Done && second.m_nRows > 0 && nConnects > 8)
        std::abort(); // cannot happen: every reconnect after the bytes ran out brings nothing
    return 0;
}

// A news server for benchmarks: it answers at once from listings made in memory, so what a
// client costs beyond the network shows, not what a real server costs. Serves one
// connection after another until killed.
//
// Usage: scripted_server PORT GROUPS [--no-capabilities] [--all-described]
//   GROUPS groups named like INN's synthetic ones (scripts/inn-server.sh gen), every tenth
//   with a description (with --all-described every one). Answers MODE READER, CAPABILITIES (VERSION 2; with
//   --no-capabilities "500 What?" as old servers do), LIST COUNTS and LIST NEWSGROUPS with a
//   "*TEXT*" pattern (groups whose name holds TEXT), GROUP and QUIT. Commands may come
//   pipelined: each complete line is answered in turn. PORT 0 takes a free port. Prints
//   "ready PORT" once it listens.

#include "LoopbackListener.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct CGroup {
    std::string m_strName;
    long long m_nCount;
    bool m_bDescribed;
};

// Builds the same groups on each run for the same arguments: the seed is fixed and nothing else is
// random. The number i in each made name keeps names distinct. A count of zero or less leaves just
// the three fixed groups.
std::vector<CGroup> MakeGroups(int nGroups, bool bAllDescribed)
{
    static const char* const TOP[] = {"comp.lang", "comp.os", "alt.bin", "alt.fan", "rec.arts", "sci.physics",
                                      "de.comp", "news.admin", "misc.misc", "talk.politics", "fr.rec"};
    static const char* const MID[] = {"synthetic", "linux", "c++", "python", "binaries", "pictures",
                                      "music", "chess", "quantum", "nntp", "usenet", "x-files"};
    static const char* const TAIL[] = {"misc", "moderated", "d", "answers", "announce", "2024", "tips"};
    std::vector<CGroup> groups = {{"control", 0, true}, {"control.cancel", 0, true}, {"junk", 0, true}};
    unsigned nSeed = 12345;
    // A linear congruential step whose unsigned overflow wraps by design. The lowest bits of such
    // a generator repeat after very few steps, so the shift drops eight of them before the
    // remainder is taken.
    const auto next = [&](unsigned n) {
        nSeed = nSeed * 1103515245u + 12345u;
        return (nSeed >> 8) % n;
    };
    for (int i = 1; i <= nGroups; ++i) {
        const std::string strTop = TOP[next(11)], strMid = MID[next(12)];
        std::string strName;
        if (i % 3 == 0)
            strName = strTop + "." + strMid + std::to_string(i);
        else if (i % 3 == 1)
            strName = strTop + "." + strMid + "." + TAIL[next(7)] + std::to_string(i);
        else
            strName = strTop + "." + strMid + std::to_string(i) + "." + TAIL[next(7)];
        // The unsigned product wraps at 32 bits, which scatters the counts over 0 to 249999: i = 1
        // gives 185761, i = 2 gives 154226.
        groups.push_back({strName, static_cast<long long>((static_cast<unsigned>(i) * 2654435761u) % 250000u),
                          bAllDescribed || i % 10 == 0});
    }
    return groups;
}

class CServer {
public:
    CServer(int nGroups, bool bCapabilities, bool bAllDescribed)
        : m_groups(MakeGroups(nGroups, bAllDescribed)), m_bCapabilities(bCapabilities)
    {
        // Holds positions in m_groups, which is not changed after this, so GROUP finds its group
        // without a scan.
        for (std::size_t i = 0; i < m_groups.size(); ++i)
            m_byName.emplace(m_groups[i].m_strName, i);
    }

    // Answers one client until it closes, the read fails or Answer returns false. The caller owns
    // the socket and closes it.
    void Serve(int nSocket)
    {
        Send(nSocket, "200 bench.localdomain scripted server ready (posting ok)\r\n");
        std::string strIn, strOut;
        char buf[1 << 16];
        for (;;) {
            const ssize_t n = recv(nSocket, buf, sizeof buf, 0);
            if (n <= 0)
                return;
            strIn.append(buf, static_cast<std::size_t>(n));
            std::size_t nStart = 0, nEnd;
            // Takes each complete line; an unfinished one stays in strIn for the next read. After
            // "GROUP a\r\nGRO" the first command is answered and "GRO" waits. A CR LF split
            // between two reads is found too, since the search starts again at the kept text.
            while ((nEnd = strIn.find("\r\n", nStart)) != std::string::npos) {
                const std::string* pListing = nullptr;
                if (!Answer(strIn.substr(nStart, nEnd - nStart), strOut, pListing))
                    return;
                nStart = nEnd + 2;
                // Short replies gather in strOut to save calls, up to 64 KiB. A listing forces
                // them out first, as otherwise it would overtake the replies to earlier commands.
                if (strOut.size() >= (1 << 16) || pListing != nullptr) {
                    Send(nSocket, strOut);
                    strOut.clear();
                }
                if (pListing != nullptr)
                    Send(nSocket, *pListing); // straight from memory, in one piece
            }
            // Drops the answered lines once per read rather than once per line, which would move
            // the rest of the buffer each time.
            strIn.erase(0, nStart);
            // Nothing may stay unsent here: the next recv blocks, and the client may be waiting
            // for just this reply.
            if (!strOut.empty()) {
                Send(nSocket, strOut);
                strOut.clear();
            }
        }
    }

private:
    static void Send(int nSocket, const std::string& strData)
    {
        // One send may take only part of a large listing, so the loop goes on from what was taken.
        // MSG_NOSIGNAL turns a write to a closed connection into an error; the signal would end
        // the whole server.
        std::size_t nSent = 0;
        while (nSent < strData.size()) {
            const ssize_t n = send(nSocket, strData.data() + nSent, strData.size() - nSent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            nSent += static_cast<std::size_t>(n);
        }
    }

    // The TEXT of a "*TEXT*" pattern.
    static std::string Inner(const std::string& strPattern)
    {
        // Takes at most one star off each end: "*linux*" gives "linux". The second emptiness test
        // matters for "*", which is already empty by then; the empty text matches every group.
        std::string str = strPattern;
        if (!str.empty() && str.front() == '*')
            str.erase(0, 1);
        if (!str.empty() && str.back() == '*')
            str.pop_back();
        return str;
    }

    // The values index m_listings, so its size must grow with this list.
    enum class EListing { Counts, Active, Newsgroups };

    // Builds a listing on the first request for its kind and text and keeps it, so only that
    // request pays for the scan. The reference stays valid, as rehashing an unordered_map does not
    // move its elements.
    const std::string& Listing(EListing eKind, const std::string& strText)
    {
        std::string& strCached = m_listings[static_cast<int>(eKind)][strText];
        // Empty means not built yet: a built listing holds at least its status line and the final
        // dot, even when no group matches.
        if (!strCached.empty())
            return strCached;
        strCached = eKind == EListing::Counts   ? "215 Newsgroups in form \"group high low count status\"\r\n"
                    : eKind == EListing::Active ? "215 Newsgroups in form \"group high low status\"\r\n"
                                                : "215 Newsgroup descriptions in form \"group description\"\r\n";
        for (const CGroup& group : m_groups) {
            if (group.m_strName.find(strText) == std::string::npos)
                continue;
            const std::string strCount = std::to_string(group.m_nCount);
            if (eKind == EListing::Counts) {
                // Articles count from 1, so the highest number equals the count: 185761 articles
                // give "185761 1 185761 y". An empty group gives "0 1 0 y", high below low.
                strCached += group.m_strName + " " + strCount + " 1 " + strCount + " y\r\n";
            } else if (eKind == EListing::Active) {
                strCached += group.m_strName + " " + strCount + " 1 y\r\n";
            } else if (group.m_bDescribed) {
                strCached += group.m_strName + "\tSynthetic group about " + group.m_strName + ".\r\n";
            }
        }
        // The lone dot ends the listing. No line before it needs its own dot doubled, since each
        // begins with a group name and those begin with a letter.
        strCached += ".\r\n";
        return strCached;
    }

    // Appends the reply to strOut, or for a listing points pListing at it.
    bool Answer(const std::string& strLine, std::string& strOut, const std::string*& pListing)
    {
        std::string strVerb = strLine.substr(0, strLine.find(' '));
        for (char& c : strVerb)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::vector<std::string> words;
        // Runs of spaces yield no empty words: "LIST  COUNTS" gives two, because at the second
        // space nEnd equals i and the loop just steps on.
        for (std::size_t i = 0; i < strLine.size();) {
            const std::size_t nEnd = std::min(strLine.find(' ', i), strLine.size());
            if (nEnd > i)
                words.push_back(strLine.substr(i, nEnd - i));
            i = nEnd + 1;
        }
        if (strVerb == "MODE") {
            strOut += "200 reader mode\r\n";
        } else if (strVerb == "CAPABILITIES") {
            strOut += m_bCapabilities ? "101 Capability list:\r\nVERSION 2\r\nREADER\r\n"
                                        "LIST ACTIVE COUNTS NEWSGROUPS\r\n.\r\n"
                                      : "500 What?\r\n";
        } else if (strVerb == "LIST" && words.size() >= 2) {
            // The kind is matched in any case, but the pattern in words[2] and a GROUP name keep
            // theirs and must match exactly.
            std::string strKind = words[1];
            for (char& c : strKind)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            const std::string strText = words.size() >= 3 ? Inner(words[2]) : "";
            if (strKind == "COUNTS")
                pListing = &Listing(EListing::Counts, strText);
            else if (strKind == "ACTIVE")
                pListing = &Listing(EListing::Active, strText);
            else if (strKind == "NEWSGROUPS")
                pListing = &Listing(EListing::Newsgroups, strText);
            else
                strOut += "501 Syntax error\r\n";
        } else if (strVerb == "GROUP" && words.size() >= 2) {
            const auto it = m_byName.find(words[1]);
            if (it == m_byName.end()) {
                strOut += "411 No such group " + words[1] + "\r\n";
            } else {
                const CGroup& group = m_groups[it->second];
                const std::string strCount = std::to_string(group.m_nCount);
                strOut += "211 " + strCount + " 1 " + strCount + " " + group.m_strName + "\r\n";
            }
        } else if (strVerb == "QUIT") {
            strOut += "205 bye\r\n";
            return false;
        } else {
            // LIST or GROUP without an argument also ends here, so words[1] is read only where it
            // exists.
            strOut += "500 What?\r\n";
        }
        return true;
    }

    // Fixed after construction; both the positions in m_byName and the kept listings rely on that.
    std::vector<CGroup> m_groups;
    std::unordered_map<std::string, std::size_t> m_byName;
    std::unordered_map<std::string, std::string> m_listings[3]; // by EListing, then by text
    bool m_bCapabilities;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: scripted_server PORT GROUPS [--no-capabilities] [--all-described]\n");
        return 2;
    }
    bool bCapabilities = true;
    bool bAllDescribed = false;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-capabilities") == 0)
            bCapabilities = false;
        else if (std::strcmp(argv[i], "--all-described") == 0)
            bAllDescribed = true;
    }
    // Made before the port opens, so no client waits for the groups. It outlives the connections,
    // and so listings built for one client serve the next.
    CServer server(std::atoi(argv[2]), bCapabilities, bAllDescribed);

    const int nListen = ListenOnLoopback(std::atoi(argv[1]), "scripted_server");
    if (nListen < 0)
        return 1;
    const int nOne = 1;
    for (;;) {
        const int nSocket = accept(nListen, nullptr, nullptr);
        if (nSocket < 0)
            continue;
        // Replies may leave in several small writes; without this the kernel could hold one back
        // until the client acknowledges the one before, which would distort the timings.
        setsockopt(nSocket, IPPROTO_TCP, TCP_NODELAY, &nOne, sizeof nOne);
        server.Serve(nSocket);
        close(nSocket);
    }
}

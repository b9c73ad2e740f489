#pragma once
#include <string>
#include <string_view>
#include <vector>

// What a server says it can do, from its reply to CAPABILITIES (RFC 3977 5.2). A server that
// does not answer 101 (an older one answers 500) is unknown: callers then keep to what the
// user's settings say.
struct CCapabilities {
    bool m_bKnown = false; // the server answered 101 and its listing arrived whole
    int m_nVersion = 0;    // the highest number on the VERSION line
    std::vector<std::string> m_listKeywords; // the LIST line's keywords, upper case
    bool m_bReader = false;
    bool m_bModeReader = false; // a mode-switching server: MODE READER changes what it offers
    bool m_bStartTls = false;
    bool m_bAuthInfoUser = false; // AUTHINFO USER/PASS is offered now
    std::string m_strRefusal; // the status line of a reply other than 101 (500 What?), if any

    // True when the LIST line names this keyword (keywords compare without regard to case).
    bool HasList(std::string_view keyword) const;

    // RFC 3977 servers take pipelined commands.
    bool CanPipeline() const { return m_bKnown && m_nVersion >= 2; }

    // Reads one line of the 101 listing into the flags above. Unknown labels are skipped.
    void AddLine(std::string_view line);
};

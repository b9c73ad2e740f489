#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "kit/sys/Secret.h"

// The login for a host from a netrc file (machine HOST login USER password PASS; "default"
// for any host), the file curl and Python's nntplib read.
struct CNetrcEntry {
    std::string m_strLogin;
    std::optional<CSecret> m_password;
};

struct CNetrcLookup {
    std::optional<CNetrcEntry> m_entry; // the entry for the host (and the user, when given)
    std::string m_strError;             // set when the file was refused (readable by others)
};

// Looks strHost up in the netrc text. With a user given, only an entry with that login
// counts. The first matching machine entry wins; "default" only when none matches. The text
// is read where it lies: only the entry's password is copied out of it.
std::optional<CNetrcEntry> FindNetrcEntry(std::string_view text, const std::string& strHost,
                                          const std::string& strUser);

// Reads the file at strPath: a missing file gives nothing; a file that others than its owner
// can read or write is refused, as curl and nntplib refuse it. The file's text is held as a
// CSecret and wiped once the entry is found.
CNetrcLookup LookUpNetrc(const std::string& strPath, const std::string& strHost, const std::string& strUser);

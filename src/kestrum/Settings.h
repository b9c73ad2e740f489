#pragma once
#include <string>

#include "kit/sys/Types.h"

// The settings kept in the profile's section "Setup". The desktop program's application
// object holds them for the whole run; kestrum-find reads the same file.
struct CSettings {
    static constexpr int DEFAULT_PORT = 119;
    static constexpr int DEFAULT_TLS_PORT = 563; // NNTPS
    static constexpr int DEFAULT_TIMEOUT = 10000;
    static constexpr int MAX_SERVER_LENGTH = 4094; // longer stored values are cut

    std::string m_strServer;
    int m_nPort = DEFAULT_PORT;
    int m_nTimeout = DEFAULT_TIMEOUT; // milliseconds the connect step waits for the greeting
    BOOL m_bFast = TRUE;              // nonzero: the server knows LIST COUNTS (used for servers
                                      // that do not answer CAPABILITIES)
    // Keys added later; a file without them reads as before: plain text, no login.
    int m_nSecurity = 0;              // "Security": 0 none, 1 TLS (NNTPS), 2 STARTTLS
    std::string m_strUser;            // "User": the login name; the password is never stored here
    BOOL m_bPlainLogin = FALSE;       // "PlainLogin": allow the login over plain text
    BOOL m_bSearchDescriptions = FALSE; // "SearchDescriptions": the main dialog's Find matches
                                        // the groups' descriptions too
    std::string m_strCaFile;          // "CAFile": a CA certificate (PEM) the desktop program
                                      // trusts besides the system's, as kestrum-find's --cafile

    // Reads the keys; an absent key (or file) gives the default. An unknown Security value
    // reads as TLS, never as less protection than the file asked for. While strProfile does
    // not exist, an existing strOldProfile (where an older version kept it) is read instead.
    void LoadSettings(const std::string& strProfile, const std::string& strOldProfile = {});

    // Writes the keys, in the order Server, Port, Timeout, Fast, Security, User, PlainLogin,
    // SearchDescriptions, CAFile.
    // False when any write failed; the values in memory stay in force either way.
    bool SaveSettings(const std::string& strProfile) const;
};

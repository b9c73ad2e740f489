#pragma once
#include <string>

#include "kit/Types.h"

// The four settings kept in the profile's section "Setup". The desktop program's application
// object holds them for the whole run; kestrum-find reads the same file.
struct CSettings {
    static constexpr int DEFAULT_PORT = 119;
    static constexpr int DEFAULT_TIMEOUT = 10000;
    static constexpr int MAX_SERVER_LENGTH = 4094; // longer stored values are cut

    std::string m_strServer;
    int m_nPort = DEFAULT_PORT;
    int m_nTimeout = DEFAULT_TIMEOUT; // milliseconds the connect step waits for the greeting
    BOOL m_bFast = TRUE;              // nonzero: the server knows LIST COUNTS

    // Reads the four keys; an absent key (or file) gives the default. While strProfile does
    // not exist, an existing strOldProfile (where an older version kept it) is read instead.
    void LoadSettings(const std::string& strProfile, const std::string& strOldProfile = {});

    // Writes all four keys, in the order Server, Port, Timeout, Fast. False when any write
    // failed; the values in memory stay in force either way.
    bool SaveSettings(const std::string& strProfile) const;
};

#pragma once
#include <filesystem>
#include <string>

#include "TempDir.h"

// A home directory whose .netrc holds strNetrc, readable by its owner only or by everyone:
// where kestrum-find, run with HOME set to Path(), finds its password.
class CNetrcHome {
public:
    explicit CNetrcHome(const std::string& strNetrc, bool bOthersRead = false)
    {
        namespace fs = std::filesystem;
        WriteWholeFile(m_dir.File(".netrc"), strNetrc);
        fs::permissions(m_dir.File(".netrc"), fs::perms::owner_read | fs::perms::owner_write |
                                                  (bOthersRead ? fs::perms::group_read | fs::perms::others_read
                                                               : fs::perms::none));
    }
    const std::string& Path() const { return m_dir.Path(); }

private:
    CTempDir m_dir;
};

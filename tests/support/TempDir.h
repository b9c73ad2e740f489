#pragma once
#include <string>

// A fresh directory under the system's temporary directory, removed with its contents.
class CTempDir {
public:
    CTempDir();
    ~CTempDir();
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;
    const std::string& Path() const { return m_strPath; }
    std::string File(const std::string& strName) const { return m_strPath + "/" + strName; }

private:
    std::string m_strPath;
};

std::string ReadWholeFile(const std::string& strPath);
void WriteWholeFile(const std::string& strPath, const std::string& strContent);

// The text with each CR LF read as LF: what Windows writes as text (the profile functions,
// a console program's standard error) compared with what Linux writes.
std::string LfLineEnds(const std::string& strText);

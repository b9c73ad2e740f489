/*
 * Gives tests a scratch directory of their own, whole-file reading and writing without any
 * line-end translation, and a way to compare text written on Windows with text written on Linux.
 */
#include "TempDir.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

CTempDir::CTempDir()
{
    // create_directory fails on an existing name, so the directory is ours alone.
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    // A name already taken makes create_directory return false, and the next random number is
    // tried. The loop ends at the first success, because m_strPath is then no longer empty.
    for (int nTry = 0; nTry < 100 && m_strPath.empty(); ++nTry) {
        const std::filesystem::path path = base / ("kestrum-test-" + std::to_string(random()));
        std::error_code error;
        if (std::filesystem::create_directory(path, error)) {
            std::filesystem::permissions(path, std::filesystem::perms::owner_all, error);
            m_strPath = path.string();
        }
    }
}

CTempDir::~CTempDir()
{
    std::error_code ignored;
    if (!m_strPath.empty())
        std::filesystem::remove_all(m_strPath, ignored);
}

std::string ReadWholeFile(const std::string& strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

void WriteWholeFile(const std::string& strPath, const std::string& strContent)
{
    std::ofstream(strPath, std::ios::binary | std::ios::trunc) << strContent;
}

std::string LfLineEnds(const std::string& strText)
{
    std::string strOut;
    strOut.reserve(strText.size());
    for (std::size_t i = 0; i < strText.size(); ++i) {
        // A CR goes only when an LF follows it: "a\r\nb\rc" becomes "a\nb\rc", and a CR at the
        // very end stays.
        if (!(strText[i] == '\r' && i + 1 < strText.size() && strText[i + 1] == '\n'))
            strOut += strText[i];
    }
    return strOut;
}

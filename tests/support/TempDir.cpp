#include "TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

CTempDir::CTempDir()
{
    std::string strTemplate = (std::filesystem::temp_directory_path() / "kestrum-test-XXXXXX").string();
    if (mkdtemp(strTemplate.data()) != nullptr)
        m_strPath = strTemplate;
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

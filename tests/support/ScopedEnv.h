#pragma once
#include <cstdlib>
#include <optional>
#include <string>

// Sets an environment variable for one scope and puts back what was there before.
class CScopedEnv {
public:
    CScopedEnv(const char* pszName, const std::string& strValue) : m_strName(pszName)
    {
        if (const char* pszOld = std::getenv(pszName))
            m_strOld = pszOld;
        setenv(pszName, strValue.c_str(), 1);
    }
    ~CScopedEnv()
    {
        if (m_strOld)
            setenv(m_strName.c_str(), m_strOld->c_str(), 1);
        else
            unsetenv(m_strName.c_str());
    }
    CScopedEnv(const CScopedEnv&) = delete;
    CScopedEnv& operator=(const CScopedEnv&) = delete;

private:
    std::string m_strName;
    std::optional<std::string> m_strOld;
};

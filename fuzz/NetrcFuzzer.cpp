// The netrc parser on any file content, looked up for one host with and without a user: it
// never reads past the text, and an entry found for a user carries that user's login.
// Input: the file's bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cli/Netrc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    const std::string strText(reinterpret_cast<const char*>(pData), nSize);
    const auto any = FindNetrcEntry(strText, "news.example", "");
    const auto alice = FindNetrcEntry(strText, "news.example", "alice");
    if (alice && alice->m_strLogin != "alice")
        std::abort();
    // The entry for anyone is the first that fits: when it is alice's, it is alice's entry too.
    if (any && alice && any->m_strLogin == "alice" &&
        (any->m_password.has_value() != alice->m_password.has_value() ||
         (any->m_password && any->m_password->View() != alice->m_password->View())))
        std::abort();
    return 0;
}

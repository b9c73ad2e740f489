// The command line: the input split into arguments at zero bytes (an argument cannot hold
// one). Whatever the arguments, parsing ends with an error or with options that keep their
// promises: a text the server may be sent, numbers within their ranges, a one-word user.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/FindOptions.h"
#include "nntp/NntpText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < nSize; ++i) {
        if (pData[i] == '\0')
            args.emplace_back();
        else
            args.back() += static_cast<char>(pData[i]);
    }
    const CParseResult parsed = ParseFindOptions(args);
    if (!parsed.m_strError.empty())
        return 0;
    const CFindOptions& options = parsed.m_options;
    const std::string& strText = options.m_strText;
    if (!IsSendableText(strText) || strText.find_first_of(" \t") != std::string::npos)
        std::abort();
    if (options.m_nPort && (*options.m_nPort < 1 || *options.m_nPort > 65535))
        std::abort();
    if (options.m_nTimeout && *options.m_nTimeout < 0)
        std::abort();
    if (options.m_nMaxTime && (*options.m_nMaxTime < 1 || *options.m_nMaxTime > 86400 * 1000LL))
        std::abort();
    if (options.m_strServer && options.m_strServer->empty())
        std::abort();
    if (options.m_strUser && (options.m_strUser->empty() || !IsSendableText(*options.m_strUser) ||
                              options.m_strUser->find_first_of(" \t") != std::string::npos))
        std::abort();
    return 0;
}

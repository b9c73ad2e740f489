#include "nntp/GroupDescriptions.h"

#include "nntp/CountsLine.h"
#include "nntp/NntpText.h"

namespace {

// A map entry's cost besides its two strings' bytes: node, bucket and the strings' own size.
constexpr std::uint64_t ENTRY_COST = 96;

} // namespace

void CGroupDescriptions::Add(std::string_view name, std::string_view description)
{
    if (m_descriptions.try_emplace(std::string(name), description).second)
        m_nHeld += name.size() + description.size() + ENTRY_COST;
}

bool SplitNewsgroupsLine(std::string_view line, std::string_view& name, std::string_view& description)
{
    std::size_t i = 0;
    while (i < line.size() && IsSpace(line[i]))
        ++i;
    if (i == line.size())
        return false;
    const std::size_t nEnd = WordEnd(line, i);
    name = line.substr(i, nEnd - i);
    std::size_t j = nEnd;
    while (j < line.size() && IsSpace(line[j]))
        ++j;
    description = line.substr(j);
    return true;
}

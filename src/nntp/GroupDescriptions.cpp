/*
 * Keeps name and description pairs in one string and finds them by hash with linear probing. Add
 * appends the bytes, then an entry, then the entry's number in a slot; Find repeats the hash and
 * the probe and returns a view into the string. SplitNewsgroupsLine keeps no state and cuts a line
 * into two views of the kind Add takes.
 */
#include "nntp/GroupDescriptions.h"

#include <functional>

#include "nntp/CountsLine.h"
#include "nntp/NntpText.h"

// Needs a table that is not empty, since the mask of an empty one would wrap round. The loop has
// no other bound than a match or a free slot, so one slot must stay free.
std::size_t CGroupDescriptions::Slot(std::string_view name, std::uint64_t nHash) const
{
    const std::size_t nMask = m_slots.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(nHash) & nMask;; i = (i + 1) & nMask) {
        const std::uint32_t nEntry = m_slots[i];
        // Entries are never removed singly, so a free slot proves the name is absent.
        if (nEntry == 0)
            return i;
        const CEntry& entry = m_entries[nEntry - 1];
        if (entry.m_nHash == nHash && std::string_view(m_strBytes).substr(entry.m_nOffset, entry.m_nNameLength) == name)
            return i;
    }
}

// The 513th name makes 1024 slots become 2048. Entries stay put; only their slots are worked out
// anew, from the stored hashes.
void CGroupDescriptions::Grow()
{
    // Never more than half full: a probe then ends within a slot or two.
    std::vector<std::uint32_t> slots(m_slots.empty() ? 1024 : m_slots.size() * 2, 0);
    const std::size_t nMask = slots.size() - 1;
    for (std::size_t n = 0; n < m_entries.size(); ++n) {
        std::size_t i = static_cast<std::size_t>(m_entries[n].m_nHash) & nMask;
        while (slots[i] != 0)
            i = (i + 1) & nMask;
        slots[i] = static_cast<std::uint32_t>(n + 1);
    }
    m_slots.swap(slots);
}

void CGroupDescriptions::Add(std::string_view name, std::string_view description)
{
    // Grown before the probe, because growing would make a slot number found earlier stale.
    if ((m_entries.size() + 1) * 2 > m_slots.size())
        Grow();
    const std::uint64_t nHash = std::hash<std::string_view>{}(name);
    const std::size_t nSlot = Slot(name, nHash);
    if (m_slots[nSlot] != 0)
        return;
    // Lines are at most CConnection::MAX_LINE bytes: the lengths fit.
    m_entries.push_back({nHash, m_strBytes.size(), static_cast<std::uint32_t>(name.size()),
                         static_cast<std::uint32_t>(description.size())});
    m_strBytes.append(name);
    m_strBytes.append(description);
    m_slots[nSlot] = static_cast<std::uint32_t>(m_entries.size());
}

std::optional<std::string_view> CGroupDescriptions::Find(std::string_view name) const
{
    if (m_entries.empty())
        return std::nullopt;
    const std::uint32_t nEntry = m_slots[Slot(name, std::hash<std::string_view>{}(name))];
    if (nEntry == 0)
        return std::nullopt;
    const CEntry& entry = m_entries[nEntry - 1];
    return std::string_view(m_strBytes).substr(entry.m_nOffset + entry.m_nNameLength, entry.m_nDescriptionLength);
}

void CGroupDescriptions::Clear()
{
    // Swapped out, so the memory goes too.
    std::string().swap(m_strBytes);
    std::vector<CEntry>().swap(m_entries);
    std::vector<std::uint32_t>().swap(m_slots);
}

// "misc.test  For testing" gives "misc.test" and "For testing"; blanks at the line's end stay in
// the description.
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

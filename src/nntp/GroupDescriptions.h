#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The descriptions of groups, by name, as LIST NEWSGROUPS gives them (RFC 3977 7.6.6): the
// server's bytes, looked up by a row's name when the rows are shown, and by every name of a
// listing when descriptions are searched. Names and descriptions lie side by side in one
// block of bytes, found through an open-addressing index of their hashes: no allocation per
// entry, and a lookup that misses (most do) costs one or two probes.
class CGroupDescriptions {
public:
    // Keeps the first description a name is given: a server that names a group twice is
    // taken at its first word.
    void Add(std::string_view name, std::string_view description);

    // The group's description (valid until the next Add or Clear), or nothing when it has none.
    std::optional<std::string_view> Find(std::string_view name) const;

    std::size_t Size() const { return m_entries.size(); }
    bool Empty() const { return m_entries.empty(); }
    void Clear();

    // What the descriptions take, about: their bytes and the index. A listing's reader holds
    // them within the listing's limit.
    std::uint64_t Held() const
    {
        return m_strBytes.capacity() + m_entries.capacity() * sizeof(CEntry) + m_slots.capacity() * sizeof(std::uint32_t);
    }

private:
    struct CEntry {
        std::uint64_t m_nHash;
        std::uint64_t m_nOffset; // the name's first byte in m_strBytes; the description follows
        std::uint32_t m_nNameLength;
        std::uint32_t m_nDescriptionLength;
    };
    // The slot that holds name's entry, or the empty slot where it would go.
    std::size_t Slot(std::string_view name, std::uint64_t nHash) const;
    void Grow();

    std::string m_strBytes;
    std::vector<CEntry> m_entries;
    std::vector<std::uint32_t> m_slots; // an entry's index + 1, 0 for none; a power of two long
};

// One LIST NEWSGROUPS line split as "name<whitespace>description": the name is the first
// word, the description what follows the blanks after it (empty when nothing does). False
// for a line without a name. Views of the line.
bool SplitNewsgroupsLine(std::string_view line, std::string_view& name, std::string_view& description);

#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

// The descriptions of groups, by name, as LIST NEWSGROUPS gives them (RFC 3977 7.6.6): the
// server's bytes, looked up by a row's name when the rows are shown.
class CGroupDescriptions {
public:
    // Keeps the first description a name is given: a server that names a group twice is
    // taken at its first word.
    void Add(std::string_view name, std::string_view description);

    // The group's description, or nullptr when it has none.
    const std::string* Find(std::string_view name) const
    {
        if (m_descriptions.empty())
            return nullptr;
        const auto it = m_descriptions.find(name);
        return it == m_descriptions.end() ? nullptr : &it->second;
    }

    std::size_t Size() const { return m_descriptions.size(); }
    bool Empty() const { return m_descriptions.empty(); }
    void Clear()
    {
        m_descriptions.clear();
        m_nHeld = 0;
    }

    // What the descriptions take, about: their bytes and a map entry each. A listing's reader
    // holds them within the listing's limit.
    std::uint64_t Held() const { return m_nHeld; }

private:
    struct CHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    std::unordered_map<std::string, std::string, CHash, std::equal_to<>> m_descriptions;
    std::uint64_t m_nHeld = 0;
};

// One LIST NEWSGROUPS line split as "name<whitespace>description": the name is the first
// word, the description what follows the blanks after it (empty when nothing does). False
// for a line without a name. Views of the line.
bool SplitNewsgroupsLine(std::string_view line, std::string_view& name, std::string_view& description);

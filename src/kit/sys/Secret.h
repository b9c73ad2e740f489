#pragma once
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Overwrites nLength bytes at p with zeros. Written through a volatile pointer so the compiler
// cannot drop the stores as dead, although the memory is about to be freed.
inline void WipeBytes(void* p, std::size_t nLength)
{
    volatile char* pBytes = static_cast<char*>(p);
    for (std::size_t i = 0; i < nLength; ++i)
        pBytes[i] = '\0';
}

// Wipes a std::string that held a secret where an interface hands over one (a platform call,
// a test's store) and empties it. NOTE: only the bytes it holds now: a std::string keeps no
// account of copies its growth left behind, which is why secrets live in CSecret.
inline void ForgetSecret(std::string& strSecret)
{
    WipeBytes(strSecret.data(), strSecret.size());
    strSecret.clear();
}

// A password, or a text that carries one (a netrc file, a login command line). Its bytes live
// in one heap block of its own, never inside the object (no small-string buffer that a copy
// or a move would leave behind), and every block is overwritten before it goes back to the
// allocator: on destruction, when it grows into a larger one, on Clear and on assignment.
// Copies are deliberate (each its own block, wiped in turn); a move hands the block over and
// leaves the source empty.
//
// The allocator is a parameter so that a test can look at every block as it is released.
template <class TAllocator = std::allocator<char>>
class CBasicSecret {
public:
    CBasicSecret() = default;
    explicit CBasicSecret(std::string_view text, const TAllocator& allocator = TAllocator())
        : m_bytes(allocator)
    {
        Append(text);
    }
    CBasicSecret(const CBasicSecret& other) : m_bytes(other.m_bytes.get_allocator()) { Append(other.View()); }
    CBasicSecret(CBasicSecret&& other) noexcept : m_bytes(std::move(other.m_bytes)) {}
    CBasicSecret& operator=(const CBasicSecret& other)
    {
        if (this != &other)
            Assign(other.View());
        return *this;
    }
    CBasicSecret& operator=(CBasicSecret&& other) noexcept
    {
        if (this != &other) {
            Clear();
            m_bytes.swap(other.m_bytes); // the wiped block goes with other
        }
        return *this;
    }
    ~CBasicSecret() { WipeBytes(m_bytes.data(), m_bytes.size()); }

    std::string_view View() const { return {m_bytes.data(), m_bytes.size()}; }
    const char* Data() const { return m_bytes.data(); }
    // Writable bytes, for a platform call that fills a Resize'd secret in place.
    char* Data() { return m_bytes.data(); }
    std::size_t Size() const { return m_bytes.size(); }
    bool Empty() const { return m_bytes.empty(); }
    std::size_t Capacity() const { return m_bytes.capacity(); }

    // Room for nCapacity bytes, so that appending up to there moves nothing.
    void Reserve(std::size_t nCapacity)
    {
        if (nCapacity <= m_bytes.capacity())
            return;
        // The larger block is filled first, then the old one wiped and released.
        std::vector<char, TAllocator> larger(m_bytes.get_allocator());
        larger.reserve(nCapacity);
        larger.assign(m_bytes.begin(), m_bytes.end());
        WipeBytes(m_bytes.data(), m_bytes.size());
        m_bytes.swap(larger);
    }

    // New bytes are zeros; bytes cut off are wiped.
    void Resize(std::size_t nSize)
    {
        if (nSize < m_bytes.size())
            WipeBytes(m_bytes.data() + nSize, m_bytes.size() - nSize);
        else
            Grow(nSize - m_bytes.size());
        m_bytes.resize(nSize);
    }

    void Append(std::string_view text)
    {
        Grow(text.size());
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    }
    void Append(char c)
    {
        Grow(1);
        m_bytes.push_back(c);
    }

    void Assign(std::string_view text)
    {
        Clear();
        Append(text);
    }

    // Wipes the bytes; the block stays for what comes next.
    void Clear()
    {
        WipeBytes(m_bytes.data(), m_bytes.size());
        m_bytes.clear();
    }

    friend bool operator==(const CBasicSecret& secret, std::string_view text) { return secret.View() == text; }

private:
    // Makes room for nMore bytes: at least doubling, so a text typed byte by byte costs a few
    // blocks, each wiped when the next one takes over.
    void Grow(std::size_t nMore)
    {
        const std::size_t nNeeded = m_bytes.size() + nMore;
        if (nNeeded > m_bytes.capacity())
            Reserve(std::max({nNeeded, 2 * m_bytes.capacity(), MIN_CAPACITY}));
    }

    static constexpr std::size_t MIN_CAPACITY = 64; // a password's usual length fits the first block

    std::vector<char, TAllocator> m_bytes;
};

using CSecret = CBasicSecret<>;

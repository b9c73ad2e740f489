// CSecret: every block that held a password's bytes is wiped before the allocator gets it
// back, and the bytes never live anywhere but in such a block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/sys/Secret.h"

namespace {

// What the checking allocator saw: the blocks out now, and those that came back still
// holding a byte that was not zero.
struct CBlockLog {
    std::map<const char*, std::size_t> m_out;
    int m_nAllocated = 0;
    int m_nReleasedUnwiped = 0;
};
CBlockLog* g_pLog = nullptr;

// Hands out zero-filled blocks and, as each comes back, checks that it is all zeros again:
// a byte the owner wrote and did not wipe shows.
template <class T>
struct CCheckingAllocator {
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::true_type;

    CCheckingAllocator() = default;
    template <class U>
    CCheckingAllocator(const CCheckingAllocator<U>&) {}

    T* allocate(std::size_t n)
    {
        T* p = std::allocator<T>().allocate(n);
        std::memset(static_cast<void*>(p), 0, n * sizeof(T));
        g_pLog->m_out[reinterpret_cast<const char*>(p)] = n * sizeof(T);
        ++g_pLog->m_nAllocated;
        return p;
    }
    void deallocate(T* p, std::size_t n)
    {
        const char* pBytes = reinterpret_cast<const char*>(p);
        if (std::any_of(pBytes, pBytes + n * sizeof(T), [](char c) { return c != '\0'; }))
            ++g_pLog->m_nReleasedUnwiped;
        g_pLog->m_out.erase(pBytes);
        std::allocator<T>().deallocate(p, n);
    }
    friend bool operator==(const CCheckingAllocator&, const CCheckingAllocator&) { return true; }
};

using CTestSecret = CBasicSecret<CCheckingAllocator<char>>;

class SecretTest : public ::testing::Test {
protected:
    SecretTest() { g_pLog = &m_log; }
    ~SecretTest() override { g_pLog = nullptr; }

    // True when all of text's bytes lie in a block the allocator handed out.
    bool InABlock(const CTestSecret& secret) const
    {
        const char* p = secret.Data();
        return std::any_of(m_log.m_out.begin(), m_log.m_out.end(), [&](const auto& block) {
            return p >= block.first && p + secret.Size() <= block.first + block.second;
        });
    }

    CBlockLog m_log;
};

} // namespace

// The harness itself: a vector that is not wiped is caught.
TEST_F(SecretTest, CheckingAllocatorSeesAnUnwipedBlock)
{
    {
        std::vector<char, CCheckingAllocator<char>> plain{'p', 'w'};
    }
    EXPECT_EQ(m_log.m_nReleasedUnwiped, 1);
}

TEST_F(SecretTest, EveryBlockIsWipedWhenReleased)
{
    const std::string strLong(1000, 'x'); // past the first block and a few doublings
    struct {
        const char* pszName;
        std::function<void(CTestSecret&)> fnDo;
        std::string strAfter;
    } const cases[] = {
        {"destroyed", [](CTestSecret&) {}, "hunter2"},
        {"grown byte by byte",
         [&](CTestSecret& secret) {
             for (const char c : strLong)
                 secret.Append(c);
         },
         "hunter2" + strLong},
        {"grown at once", [&](CTestSecret& secret) { secret.Append(strLong); }, "hunter2" + strLong},
        {"assigned a shorter text", [](CTestSecret& secret) { secret.Assign("pw"); }, "pw"},
        {"assigned a longer text", [&](CTestSecret& secret) { secret.Assign(strLong); }, strLong},
        {"copy-assigned",
         [](CTestSecret& secret) {
             const CTestSecret other("other");
             secret = other;
         },
         "other"},
        {"move-assigned", [](CTestSecret& secret) { secret = CTestSecret(std::string_view("x")); }, "x"},
        {"cut short", [](CTestSecret& secret) { secret.Resize(3); }, "hun"},
        {"cleared", [](CTestSecret& secret) { secret.Clear(); }, ""},
        {"reserved larger", [](CTestSecret& secret) { secret.Reserve(4096); }, "hunter2"},
    };
    for (const auto& c : cases) {
        m_log = CBlockLog();
        {
            CTestSecret secret("hunter2");
            c.fnDo(secret);
            EXPECT_EQ(secret.View(), c.strAfter) << c.pszName;
            EXPECT_TRUE(InABlock(secret) || secret.Empty()) << c.pszName;
        }
        EXPECT_TRUE(m_log.m_out.empty()) << c.pszName;
        EXPECT_GE(m_log.m_nAllocated, 1) << c.pszName;
        EXPECT_EQ(m_log.m_nReleasedUnwiped, 0) << c.pszName;
    }
}

// No small-string buffer: even one byte lives in a block of its own, so moving the object
// leaves no copy of it behind; a move hands the block over, a copy makes a new one.
TEST_F(SecretTest, BytesLiveOnlyInTheirBlockAndMovesHandItOver)
{
    CTestSecret one("k");
    EXPECT_TRUE(InABlock(one));
    const char* pBlock = one.Data();
    const int nAllocated = m_log.m_nAllocated;

    CTestSecret moved(std::move(one));
    EXPECT_EQ(moved.Data(), pBlock);
    EXPECT_TRUE(one.Empty()); // NOLINT(bugprone-use-after-move): the moved-from state is the point
    EXPECT_EQ(m_log.m_nAllocated, nAllocated);

    CTestSecret copy(moved);
    EXPECT_NE(copy.Data(), moved.Data());
    EXPECT_EQ(copy.View(), "k");
    EXPECT_TRUE(InABlock(copy));
}

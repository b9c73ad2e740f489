// Bulk memory on Linux: large blocks mapped on their own and marked for transparent huge
// pages (a hint; where the system has none the blocks are ordinary pages).
#include "kit/sys/BulkMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>

namespace {

constexpr std::size_t LARGE_PAGE = 2 * 1024 * 1024;
// From here on a block gets large pages, rounded up to whole ones. A small page costs a fault
// of some 13 microseconds when first touched, a large page about as much as a dozen of them:
// a block of half a large page fills several times faster so, and its unused rest lasts only
// as long as the block.
constexpr std::size_t LARGE_BLOCK = LARGE_PAGE / 4;

std::size_t RoundUp(std::size_t nBytes)
{
    return (nBytes + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
}

class CBulkMemory final : public std::pmr::memory_resource {
    void* do_allocate(std::size_t nBytes, std::size_t nAlign) override
    {
        if (nBytes < LARGE_BLOCK || nAlign > LARGE_PAGE)
            return std::pmr::new_delete_resource()->allocate(nBytes, nAlign);
        // A large page must start on a large-page boundary: map one more and trim both ends.
        const std::size_t nSize = RoundUp(nBytes);
        void* pMapped = mmap(nullptr, nSize + LARGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pMapped == MAP_FAILED)
            throw std::bad_alloc();
        const auto nMapped = reinterpret_cast<std::uintptr_t>(pMapped);
        const std::uintptr_t nStart = (nMapped + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
        if (nStart > nMapped)
            munmap(pMapped, nStart - nMapped);
        if (const std::uintptr_t nTail = nMapped + LARGE_PAGE - nStart; nTail > 0)
            munmap(reinterpret_cast<void*>(nStart + nSize), nTail);
        madvise(reinterpret_cast<void*>(nStart), nSize, MADV_HUGEPAGE);
        return reinterpret_cast<void*>(nStart);
    }

    void do_deallocate(void* p, std::size_t nBytes, std::size_t nAlign) override
    {
        if (nBytes < LARGE_BLOCK || nAlign > LARGE_PAGE)
            std::pmr::new_delete_resource()->deallocate(p, nBytes, nAlign);
        else
            munmap(p, RoundUp(nBytes));
    }

    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};

} // namespace

std::pmr::memory_resource* GetBulkMemoryResource()
{
    static CBulkMemory s_memory;
    return &s_memory;
}

void ReleaseUnusedPages(void* p, std::size_t nBytes)
{
    const auto nPage = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto nStart = (reinterpret_cast<std::uintptr_t>(p) + nPage - 1) & ~(nPage - 1);
    const auto nEnd = (reinterpret_cast<std::uintptr_t>(p) + nBytes) & ~(nPage - 1);
    if (nEnd > nStart)
        madvise(reinterpret_cast<void*>(nStart), nEnd - nStart, MADV_DONTNEED);
}

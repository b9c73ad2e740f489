#pragma once
#include <memory_resource>

// Memory for large blocks that are filled soon after they are taken, such as the rows of a
// million-group search. Where the platform can, blocks of 512 KiB and more are asked for in
// whole large pages (2 MiB), so filling them costs hundreds of page faults, not tens of
// thousands; smaller blocks come from the ordinary heap. Lives as long as the process; safe
// from any thread.
std::pmr::memory_resource* GetBulkMemoryResource();

// Gives the whole pages within [p, p + nBytes) back to the system while the block they lie
// in stays taken: a large page filled only in part stops costing its unused rest. What was
// there is lost; the range reads as zeros when next used. Memory from any resource may be
// given so; where the platform cannot, nothing happens.
void ReleaseUnusedPages(void* p, std::size_t nBytes);

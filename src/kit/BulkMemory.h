#pragma once
#include <memory_resource>

// Memory for large blocks that are filled soon after they are taken, such as the rows of a
// million-group search and the tables that sort them. Where the platform can, blocks of
// 256 KiB and more are asked for in large pages (rounded up to whole ones), so filling them
// costs hundreds of page faults, not tens of thousands; smaller blocks come from the
// ordinary heap. Lives as long as the process; safe from any thread.
std::pmr::memory_resource* GetBulkMemoryResource();

#pragma once
#include <memory_resource>

// Memory for large blocks that are filled soon after they are taken, such as the rows of a
// million-group search. Where the platform can, blocks of 2 MiB and more are asked for in
// large pages, so filling them costs hundreds of page faults, not tens of thousands; smaller
// blocks come from the ordinary heap. Lives as long as the process; safe from any thread.
std::pmr::memory_resource* GetBulkMemoryResource();

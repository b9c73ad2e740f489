// Bulk memory on Windows: the ordinary heap (large pages there need a privilege users lack).
#include "kit/sys/BulkMemory.h"

std::pmr::memory_resource* GetBulkMemoryResource()
{
    return std::pmr::new_delete_resource();
}

void ReleaseUnusedPages(void*, std::size_t)
{
    // Heap blocks hold no large pages: their untouched rest costs nothing already.
}

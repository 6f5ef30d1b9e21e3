#include "editor/ResidentPages.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstdint>

void releaseResidentPages ([[maybe_unused]] const void* data, [[maybe_unused]] size_t size) noexcept
{
#if JUCE_LINUX
    const auto pageSize = static_cast<std::uintptr_t> (sysconf (_SC_PAGESIZE));

    if (data == nullptr || pageSize == 0)
        return;

    // Only the pages that lie wholly inside the data: a page shared with its neighbours stays.
    const auto start = reinterpret_cast<std::uintptr_t> (data);
    const auto first = (start + pageSize - 1) / pageSize * pageSize;
    const auto end = (start + size) / pageSize * pageSize;

    // The data is read-only and mapped from the binary, so the kernel can drop these pages and read
    // them again from the file should they be touched.
    if (end > first)
        madvise (reinterpret_cast<void*> (first), end - first, MADV_DONTNEED);
#endif
}

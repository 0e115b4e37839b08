#pragma once

#include <malloc.h>

// The program runs for months, playing item after item, so its memory has to stay flat.
inline void tuneAllocatorForLongRuns()
{
    // The player's decoder and output threads would each get an allocator arena of their
    // own, which grows with every item played and is never given back: two arenas are enough.
    mallopt(M_ARENA_MAX, 2);
    // Each item's demuxer and decoder buffers take a few megabytes. By default the allocator
    // raises its mmap threshold to the largest block freed, so later buffers come from the
    // heap, fragment it and stay resident (about 10 MiB more every few items). A fixed
    // threshold keeps large buffers in their own mappings, which are returned when freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024);
}

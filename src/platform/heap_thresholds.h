#pragma once
// Heap thresholds for programs that draw frames.
//
// The GL driver allocates and frees about a megabyte around draws. With glibc's default, dynamic
// thresholds the freed top of the heap is returned to the system (sbrk with a negative size) and
// grown again in the next frame, and blocks above the mmap threshold are mapped and unmapped each
// time; the page faults and copies stall frames by tens of milliseconds. Fixed thresholds, set
// once at start-up before any thread runs, keep that memory in the process.
namespace qorvex {

// Keeps up to 128 MiB of free heap top and serves blocks below 16 MiB from the heap. Call at the
// start of main(); a second call changes nothing.
void KeepHeapAcrossFrames();

}  // namespace qorvex

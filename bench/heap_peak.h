#pragma once
// Heap use of a benchmark program: a counting replacement of the global
// operator new/delete (bench/heap_peak.cpp, linked into the programs that
// report it) keeps the bytes held and their peak.
#include <cstddef>

namespace bench {

/// Bytes the program holds on the heap now.
std::size_t HeapBytes();
/// The most held since the last HeapPeakReset.
std::size_t HeapPeakBytes();
/// Starts a new peak from what is held now.
void HeapPeakReset();

inline double Megabytes(std::size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

}  // namespace bench

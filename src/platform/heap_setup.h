// The C heap readied for drawings of many elements, first thing in main().
#pragma once

#include <cstddef>

namespace platform {

/// Grows the heap once by a reserve and asks the kernel to back it with
/// huge pages where it can, and keeps freed memory in the heap for the
/// next drawing. Every 4 KiB page the program touches for the first time
/// costs a page fault; a drawing of 200 000 elements touches thousands
/// (the element store alone is 104 bytes an element), and on virtual
/// machines each fault costs tens of microseconds, more than reading the
/// element. Huge pages take one fault for 2 MiB. Call before other threads
/// start (later calls do nothing); nothing changes under the sanitizers
/// (their allocator is not glibc's) or where the kernel refuses (the heap
/// then works as before).
void PrepareHeap();

/// Maps in one call the pages of the heap's free top that the next BYTES
/// of blocks will take (after PrepareHeap; otherwise nothing): a reading
/// about to build that much pays for its fresh memory at once instead of a
/// fault a page. Pages not taken in the end stay mapped and free.
void PopulateHeap(std::size_t bytes);

/// Gives the memory the heap holds free back to the kernel (what a start
/// or a closed drawing left touched and free) and, after PrepareHeap, grows
/// the reserve again. For a moment of rest: the next blocks fault their
/// pages in anew.
void ReturnFreeHeap();

}  // namespace platform

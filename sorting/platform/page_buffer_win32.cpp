/*
 * Each non-empty buffer is one reservation, committed at once and released whole by its
 * destructor.
 */
#include "platform/page_buffer.h"

#include <windows.h>

namespace sorting {

PageBuffer::PageBuffer(std::size_t size) : size_(size) {
    if (size == 0) return;
    data_ = static_cast<char*>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (data_ == nullptr) throw std::bad_alloc();
}

PageBuffer::~PageBuffer() {
    // MEM_RELEASE demands size zero; passing size_ would fail.
    if (data_ != nullptr) VirtualFree(data_, 0, MEM_RELEASE);
}

void giveBackFreedMemory() { HeapCompact(GetProcessHeap(), 0); }

}  // namespace sorting

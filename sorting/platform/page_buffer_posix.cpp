/*
 * Each non-empty buffer is one private anonymous mapping, zero-filled at first and unmapped by its
 * stored size.
 */
#include "platform/page_buffer.h"

#include <sys/mman.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace sorting {

PageBuffer::PageBuffer(std::size_t size) : size_(size) {
    // mmap rejects length zero; the null data_ then tells the destructor to unmap nothing.
    if (size == 0) return;
    void* pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
    data_ = static_cast<char*>(pages);
}

PageBuffer::~PageBuffer() {
    if (data_ != nullptr) ::munmap(data_, size_);
}

void giveBackFreedMemory() {
#ifdef __GLIBC__
    ::malloc_trim(0);  // every thread's heap, not only the main one's top
#endif
}

}  // namespace sorting

#pragma once
// A large working buffer taken straight from the system: its pages take memory only once used,
// and all of it goes back to the system when it is freed, whatever the heap would keep.

#include <cstddef>
#include <new>
#include <utility>

namespace sorting {

class PageBuffer {
public:
    // Throws std::bad_alloc when the system has no room for it.
    explicit PageBuffer(std::size_t size);
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;
    PageBuffer(PageBuffer&& other) noexcept : data_(other.data_), size_(other.size_) {
        other.data_ = nullptr;
        other.size_ = 0;
    }
    PageBuffer& operator=(PageBuffer&& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }
    ~PageBuffer();

    char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

// Gives the heap's freed memory back to the system, where the heap keeps it otherwise: what one
// reading let go then does not sit beside what the next one takes.
void giveBackFreedMemory();

}  // namespace sorting

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace vistrel {

// Pixel memory that starts zeroed. Large blocks come from calloc, which gets fresh pages from
// the system already zero, so a reader that fills every row pays for no extra pass.
class ZeroedBuffer {
public:
    ZeroedBuffer() = default;
    explicit ZeroedBuffer(std::size_t size) : data_(Allocate(size)), size_(size) {}
    ZeroedBuffer(const ZeroedBuffer& other) : data_(Allocate(other.size_)), size_(other.size_) {
        if (size_ > 0) std::memcpy(data_, other.data_, size_);
    }
    ZeroedBuffer(ZeroedBuffer&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    ZeroedBuffer& operator=(ZeroedBuffer other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }
    ~ZeroedBuffer() { std::free(data_); }

    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    static std::uint8_t* Allocate(std::size_t size) {
        if (size == 0) return nullptr;
        void* memory = std::calloc(size, 1);
        if (memory == nullptr) throw std::bad_alloc();
        return static_cast<std::uint8_t*>(memory);
    }

    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace vistrel

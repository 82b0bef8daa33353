// SPDX-License-Identifier: MIT
// pixel_buffer: PixelBuffer, the pixel memory of a bitmap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace vistrel {

// Pixel memory. Zeroed blocks come from calloc, which gets fresh pages from the system already
// zero; a block whose every byte the caller writes at once can skip the zeroing, which for
// reused memory would be a full extra pass.
class PixelBuffer {
public:
    enum class TStart { Zeroed, Unset };

    PixelBuffer() = default;
    explicit PixelBuffer(std::size_t size, TStart start = TStart::Zeroed) : data_(Allocate(size, start)), size_(size) {}
    PixelBuffer(const PixelBuffer& other) : data_(Allocate(other.size_, TStart::Unset)), size_(other.size_) {
        if (size_ > 0) std::memcpy(data_, other.data_, size_);
    }
    PixelBuffer(PixelBuffer&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          size_(std::exchange(other.size_, 0)) {}
    PixelBuffer& operator=(PixelBuffer other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }
    ~PixelBuffer() { std::free(data_); }

    // Gives back the memory past the first size bytes, which stay as they are; a large block
    // shrinks where it lies, without a copy.
    void Shrink(std::size_t size) {
        if (size >= size_) return;
        if (size == 0) {
            *this = PixelBuffer();
            return;
        }
        // Failing to shrink, the block stays as large as it was, which does no harm.
        if (void* smaller = std::realloc(data_, size)) data_ = static_cast<std::uint8_t*>(smaller);
        size_ = size;
    }

    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    static std::uint8_t* Allocate(std::size_t size, TStart start) {
        if (size == 0) return nullptr;
        void* memory = start == TStart::Zeroed ? std::calloc(size, 1) : std::malloc(size);
        if (memory == nullptr) throw std::bad_alloc();
        return static_cast<std::uint8_t*>(memory);
    }

    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace vistrel

// SPDX-License-Identifier: MIT
// pixel_buffer: PixelBuffer, the pixel memory of a bitmap.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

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
    // Blocks of a screen's size are asked for in huge pages: on a virtual machine every first
    // touch of a 4 KiB page costs tens of microseconds, which for a 4K screen's pixels came to
    // more than copying them.
    static constexpr std::size_t HugeBlock = std::size_t{4} << 20;

    static std::uint8_t* Allocate(std::size_t size, TStart start) {
        if (size == 0) return nullptr;
        void* memory = start == TStart::Zeroed ? std::calloc(size, 1) : std::malloc(size);
        if (memory == nullptr) throw std::bad_alloc();
        if (size >= HugeBlock) AskForHugePages(memory, size);
        return static_cast<std::uint8_t*>(memory);
    }

    // A request only, for the whole pages inside the block, which the system maps for it and
    // leaves untouched until it is written; without it, ordinary pages.
    static void AskForHugePages(void* memory, std::size_t size) {
        const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(memory) + page - 1) & ~(page - 1);
        const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(memory) + size) & ~(page - 1);
        if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    }

    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace vistrel

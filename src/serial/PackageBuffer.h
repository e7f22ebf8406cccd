#pragma once

#include "TCommPackageHead.h"

#include <cstddef>
#include <memory>

// Owns the storage of one TCommPackageHead with room for a given number of data bytes.
class PackageBuffer {
public:
    PackageBuffer() = default;
    // Throws std::bad_alloc when the storage cannot be had.
    explicit PackageBuffer(std::size_t capacity);

    TCommPackageHead* get() const noexcept { return head_; }
    TCommPackageHead* operator->() const noexcept { return head_; }
    std::size_t capacity() const noexcept { return capacity_; }

private:
    std::unique_ptr<unsigned char[]> storage_;
    TCommPackageHead* head_ = nullptr;
    std::size_t capacity_ = 0;
};

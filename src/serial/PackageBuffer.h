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

    TCommPackageHead* get() const noexcept { return _head; }
    TCommPackageHead* operator->() const noexcept { return _head; }
    std::size_t capacity() const noexcept { return _capacity; }

private:
    std::unique_ptr<unsigned char[]> _storage;
    TCommPackageHead* _head = nullptr;
    std::size_t _capacity = 0;
};

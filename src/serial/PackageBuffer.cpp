#include "PackageBuffer.h"

#include <new>

PackageBuffer::PackageBuffer(std::size_t capacity)
    : storage_(new unsigned char[kPackageHeadSize + capacity]()), capacity_(capacity) {
    // operator new[] aligns for any fundamental type, so the 32-bit Length may live there.
    head_ = ::new (storage_.get()) TCommPackageHead{};
}

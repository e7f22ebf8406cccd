#include "PackageBuffer.h"

#include <new>

PackageBuffer::PackageBuffer(std::size_t capacity)
    : _storage(new unsigned char[kPackageHeadSize + capacity]()), _capacity(capacity) {
    // operator new[] aligns for any fundamental type, so the 32-bit Length may live there.
    _head = ::new (_storage.get()) TCommPackageHead{};
}

#pragma once
// Byte buffers whose storage is not zeroed when it is made, for blocks that are filled at once
// (a read of the file, a decode): zeroing them first would cost about as much again for the
// small items a package mostly holds. An item's bytes and a package's index are kept in them.

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

template <typename T>
class DefaultInitAllocator : public std::allocator<T> {
public:
    template <typename U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    using std::allocator<T>::allocator;

    // Made without a value: left as the memory was.
    template <typename U>
    void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Args>
    void construct(U* place, Args&&... args)
    {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

using ItemBytes = std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>>;

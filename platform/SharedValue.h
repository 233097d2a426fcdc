#pragma once
// A value that any thread may read or replace: the hooks through which one layer lets a
// higher one plug in (a fixer, a describer, a port). Get hands out a copy, so a long call
// through it never holds the lock.

#include <mutex>
#include <utility>

namespace platform {

template <typename T>
class SharedValue {
public:
    T Get() const
    {
        std::lock_guard lock(m_mutex);
        return m_value;
    }
    // Replaces the value and gives back the one it replaced.
    T Exchange(T value)
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_value, std::move(value));
    }
    void Set(T value) { Exchange(std::move(value)); }

private:
    mutable std::mutex m_mutex;
    T m_value{};
};

} // namespace platform

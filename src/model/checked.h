#pragma once
// Bounds-checked reads and writes of the model's arrays. Channel and slot numbers reach the model from
// units, files and settings, so every indexed access outside a loop over the array itself goes through
// these: a read outside the array gives the fallback, a write outside it is refused.

#include <cstddef>
#include <iterator>
#include <utility>

namespace cvm {

template <class C> bool inRange(const C& c, long long i)
{
    return i >= 0 && i < static_cast<long long>(std::size(c));
}

template <class C, class T = typename C::value_type> T valueAt(const C& c, long long i, T fallback = T{})
{
    if (!inRange(c, i))
        return fallback;
    return c[static_cast<typename C::size_type>(i)];
}

template <class C, class V> bool setAt(C& c, long long i, V&& v)
{
    if (!inRange(c, i))
        return false;
    c[static_cast<typename C::size_type>(i)] = std::forward<V>(v);
    return true;
}

} // namespace cvm

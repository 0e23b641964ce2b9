// Fixed-capacity arrays indexed from 1, as the records number their entries.
#pragma once

#include <array>
#include <cstddef>

#if defined(QV_BOUNDS_CHECK)
#include <cstdio>
#include <cstdlib>
#endif

namespace qv {

#if defined(QV_BOUNDS_CHECK)
[[noreturn]] inline void index_out_of_bounds(long index, long lo, long hi)
{
    std::fprintf(stderr, "qv: index %ld outside %ld..%ld\n", index, lo, hi);
    std::abort();
}
#define QV_CHECK_INDEX(i, lo, hi) \
    ((static_cast<long>(i) < (lo) || static_cast<long>(i) > (hi)) ? ::qv::index_out_of_bounds((i), (lo), (hi)) : (void)0)
#else
#define QV_CHECK_INDEX(i, lo, hi) ((void)0)
#endif

// Elements 1..N. Zero-initialised, so a process-wide instance is zero at load.
template <class T, int N>
struct OneBased {
    static constexpr int capacity = N;
    std::array<T, N> items{};

    T& operator[](int i)
    {
        QV_CHECK_INDEX(i, 1, N);
        return items[static_cast<std::size_t>(i - 1)];
    }
    const T& operator[](int i) const
    {
        QV_CHECK_INDEX(i, 1, N);
        return items[static_cast<std::size_t>(i - 1)];
    }
    // Pointer to element 1, for routines that take a Fortran-style array argument.
    T* data() { return items.data(); }
    const T* data() const { return items.data(); }
    void fill(const T& value) { items.fill(value); }
};

// Elements (1..R, 1..C), stored column by column like the records they model.
template <class T, int R, int C>
struct OneBased2 {
    static constexpr int rows = R;
    static constexpr int cols = C;
    std::array<T, static_cast<std::size_t>(R) * C> items{};

    T& operator()(int i, int k)
    {
        QV_CHECK_INDEX(i, 1, R);
        QV_CHECK_INDEX(k, 1, C);
        return items[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(k - 1) * R];
    }
    const T& operator()(int i, int k) const
    {
        QV_CHECK_INDEX(i, 1, R);
        QV_CHECK_INDEX(k, 1, C);
        return items[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(k - 1) * R];
    }
    // Pointer to column k, element 1.
    T* column(int k)
    {
        QV_CHECK_INDEX(k, 1, C);
        return items.data() + static_cast<std::size_t>(k - 1) * R;
    }
    T* data() { return items.data(); }
    const T* data() const { return items.data(); }
    void fill(const T& value) { items.fill(value); }
};

}  // namespace qv

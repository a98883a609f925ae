#pragma once
// A growable array of plain values that keeps up to N of them in itself and
// goes to the heap only beyond: a value that usually holds a few items (a
// lineup's six players) is then one block of memory with what holds it, not
// two. The subset of std::vector's interface that its users need.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>

template <class T, std::size_t N>
class CSmallArray {
    static_assert(std::is_trivially_copyable_v<T>, "a small array holds plain values");

public:
    CSmallArray() = default;
    explicit CSmallArray(std::size_t count) { assign(count, T()); }
    CSmallArray(const CSmallArray& other) { CopyFrom(other); }
    CSmallArray& operator=(const CSmallArray& other) {
        if (this != &other) CopyFrom(other);
        return *this;
    }
    ~CSmallArray() = default;

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T* data() { return m_heap ? m_heap.get() : m_inline; }
    const T* data() const { return m_heap ? m_heap.get() : m_inline; }
    T& operator[](std::size_t i) { return data()[i]; }
    const T& operator[](std::size_t i) const { return data()[i]; }
    T& front() { return data()[0]; }
    const T& front() const { return data()[0]; }
    T* begin() { return data(); }
    T* end() { return data() + m_size; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + m_size; }

    void clear() { m_size = 0; }
    void resize(std::size_t count) {
        Reserve(count);
        std::fill(data() + std::min(count, m_size), data() + count, T());
        m_size = count;
    }
    void assign(std::size_t count, const T& value) {
        Reserve(count);
        std::fill(data(), data() + count, value);
        m_size = count;
    }
    void push_back(const T& value) {
        Reserve(m_size + 1);
        data()[m_size++] = value;
    }

    bool operator==(const CSmallArray& other) const { return std::equal(begin(), end(), other.begin(), other.end()); }
    bool operator!=(const CSmallArray& other) const { return !(*this == other); }

private:
    void Reserve(std::size_t count) {
        if (count <= m_capacity) return;
        const std::size_t capacity = std::max(count, m_capacity * 2);
        std::unique_ptr<T[]> grown(new T[capacity]);
        std::copy(begin(), end(), grown.get());
        m_heap = std::move(grown);
        m_capacity = capacity;
    }
    void CopyFrom(const CSmallArray& other) {
        Reserve(other.m_size);
        std::copy(other.begin(), other.end(), data());
        m_size = other.m_size;
    }

    T m_inline[N] = {};
    std::unique_ptr<T[]> m_heap;
    std::size_t m_size = 0;
    std::size_t m_capacity = N;
};

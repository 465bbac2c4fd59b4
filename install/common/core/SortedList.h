// SortedList: a std::list kept in ascending order of a replaceable comparison, with an optional
// refusal of duplicates.
//
// The list owns its elements; it is read, counted, walked and cleared with the std::list members.
// Insertion, removal and lookup walk linearly from the first element. Among elements that compare
// equal (possible only without kNoDuplicates) the one added last stands first. A copy keeps the
// flags and, through the copy constructor of the derived class, its comparison.
#pragma once

#include <cstdint>
#include <list>

template <class T>
class SortedList : public std::list<T> {
  public:
    // Flag bit 0: an element that compares equal to one already present is not added. Other bits
    // are free for derived lists.
    static constexpr uint32_t kNoDuplicates = 0x1;

    explicit SortedList(uint32_t flags) : m_flags(flags) {}
    SortedList(const SortedList&) = default;
    SortedList(SortedList&&) = default;
    SortedList& operator=(const SortedList&) = default;
    SortedList& operator=(SortedList&&) = default;
    virtual ~SortedList() = default;

    // 0 when a and b are equal, -1 when a sorts before b, else 1. The default asks T's equality
    // operator first and its less-than operator only when they differ.
    virtual int Compare(const T& a, const T& b) const {
        if (a == b) {
            return 0;
        }
        return a < b ? -1 : 1;
    }

    // Inserts a copy of the element before the first element it does not sort after; returns
    // false, adding nothing, when kNoDuplicates is set and an equal element is present.
    bool Add(const T& element) {
        auto it = this->begin();
        for (; it != this->end(); ++it) {
            const int result = Compare(element, *it);
            if (result > 0) {
                continue;
            }
            if (result == 0 && (m_flags & kNoDuplicates) != 0) {
                return false;
            }
            break;
        }
        this->insert(it, element);
        return true;
    }

    // Removes the first element that compares equal, if any. The walk ends at the first element
    // the given one sorts before.
    void Remove(const T& element) {
        const auto it = FindEqual(element);
        if (it != this->end()) {
            this->erase(it);
        }
    }

    // True when an element compares equal; the walk ends at the first element the given one
    // sorts before. The list is not changed.
    bool Contains(const T& element) const { return FindEqual(element) != this->end(); }

    uint32_t Flags() const { return m_flags; }

  private:
    typename std::list<T>::const_iterator FindEqual(const T& element) const {
        for (auto it = this->cbegin(); it != this->cend(); ++it) {
            const int result = Compare(element, *it);
            if (result == 0) {
                return it;
            }
            if (result < 0) {
                break;
            }
        }
        return this->cend();
    }

    uint32_t m_flags;
};

// SortedList: a std::list kept in ascending order of a replaceable comparison, with an optional
// refusal of duplicates.
//
// The list owns its elements; it is read, counted, walked and cleared with the std::list members.
// Insertion, removal and lookup walk linearly from the first element. Among elements that compare
// equal (possible only without kNoDuplicates) the one added last stands first. A copy keeps the
// flags and, through the copy constructor of the derived class, its comparison.
#pragma once

#include <algorithm>
#include <cstdint>
#include <list>
#include <vector>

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

    // Adds the elements as Add called for each in turn would, with one sort and one walk of the
    // list instead of a walk per element: among equal elements the one given last stands first
    // (before equal elements already present); with kNoDuplicates the first of equal elements is
    // kept and one equal to an element already present is not added. Needs a Compare that orders
    // consistently (a strict weak order).
    void AddAll(std::vector<T> elements) {
        const auto less = [this](const T& a, const T& b) { return Compare(a, b) < 0; };
        const bool unique = (m_flags & kNoDuplicates) != 0;
        // Elements given in strictly ascending order (names read from a section written in that
        // order) are already as either sort below would leave them.
        const auto notBefore = [this](const T& a, const T& b) { return Compare(a, b) >= 0; };
        const bool ascending =
            std::adjacent_find(elements.begin(), elements.end(), notBefore) == elements.end();
        if (!ascending && unique) {
            std::stable_sort(elements.begin(), elements.end(), less);
            const auto equal = [this](const T& a, const T& b) { return Compare(a, b) == 0; };
            elements.erase(std::unique(elements.begin(), elements.end(), equal), elements.end());
        } else if (!ascending) {
            std::reverse(elements.begin(), elements.end());
            std::stable_sort(elements.begin(), elements.end(), less);
        }
        // Each element goes before the first present element it does not sort after; `at` only
        // ever points at a present element, so equal new ones keep their sorted order.
        auto at = this->begin();
        for (T& element : elements) {
            int result = 1;
            while (at != this->end() && (result = Compare(element, *at)) > 0) {
                ++at;
            }
            if (at != this->end() && result == 0 && unique) {
                continue;
            }
            this->insert(at, std::move(element));
        }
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

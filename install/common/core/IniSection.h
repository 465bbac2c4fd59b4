// IniSection: the in-memory model of one section of an INI-syntax file.
//
// A section keeps three views of its value lines:
// - the name order: every value name once, in the order it was first set, written as it was that
//   first time;
// - the value map: one entry per name (names compare ignoring case), holding the latest value;
//   each key stays written as it was first set. It iterates in descending case-insensitive order
//   (CollateLess), which Merge and ReplaceAll rely on;
// - the line index: one (name, value) entry for every SetValue call, repeated names included, in
//   call order. It only grows.
// Two cursors walk the section: the value cursor over the name order (GetCurrentValue) and the
// line cursor over the line index (GetCurrentValueWithDups). First and Next move both; setting or
// removing values does not move them.
//
// Subclasses override the four virtual lookups (a component section resolves defines in the
// values it returns). A section that no thread changes may be read by several threads at once;
// otherwise it is used by one thread at a time.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "core/CStdStr.h"
#include "core/CollateLess.h"

// A name-to-value map keyed ignoring case, iterated in descending case-insensitive order.
using NameValueMap = std::map<CStdStr, CStdStr, CollateLess>;

class IniFile;

class IniSection {
  public:
    // An empty section; both cursors at 0.
    IniSection() = default;
    explicit IniSection(const CStdStr& name) : name_(name) {}
    virtual ~IniSection() = default;
    IniSection(const IniSection&) = delete;
    IniSection& operator=(const IniSection&) = delete;

    // A copy of the section's name.
    CStdStr GetName() const { return name_; }

    // True and the latest value of the name (ignoring case) when present; value is untouched
    // otherwise.
    virtual bool GetValue(const CStdStr& name, CStdStr& value) const;
    // Every value the name (ignoring case) was given, in line-index order, appended to values;
    // false, values untouched, when the section has no value of the name (a removed name
    // keeps its index lines but yields none). A name given several
    // lines (an INF install section's "CopyFiles" lines) yields each.
    bool GetAllValues(const CStdStr& name, std::vector<CStdStr>& values) const;
    // The latest values of the names that IniFile::makeKeyName gives for 1, 2, 3, ... (ignoring
    // case), in number order, appended to values up to the first number that has no value; the
    // values as GetValue gives them. The value-only lines of a section read from a file come back
    // in line order this way.
    virtual void GetNumberedValues(std::vector<CStdStr>& values) const;
    // The entry at the value cursor: its name as first written and its latest value. False past
    // the end of the name order, and (logged) when the name there has no value any more.
    virtual bool GetCurrentValue(CStdStr& name, CStdStr& value) const;
    // The line at the line cursor, as that SetValue call gave it. False past the last line.
    virtual bool GetCurrentValueWithDups(CStdStr& name, CStdStr& value) const;

    // Sets the value of a name: a new name is appended to the name order; a name equal ignoring
    // case keeps its first position and written form and takes the new value; the call is
    // recorded in the line index either way.
    void SetValue(const CStdStr& name, const CStdStr& value);
    // Removes the name's value and the first name-order entry equal to it ignoring case. The line
    // index keeps its lines.
    void RemoveValue(const CStdStr& name);

    // Moves both cursors to the start; true when the section has at least one name.
    bool First();
    // Advances both cursors by one.
    void Next();

    // Sets every latest value of the other section here, when overwrite is true or this section's
    // GetValue does not find the name; in the other section's value-map order.
    void Merge(const IniSection& other, bool overwrite);

    // Replaces every occurrence of search by replacement (case-sensitive, left to right, inserted
    // text not searched again) in every value and, with rename and a non-empty search text, in
    // every name. A renamed name's value moves to the entry of the new name, and the name order
    // holds the new name where the old one stood; a rename that changes case only leaves the
    // entry and its name as they are. Renaming onto a name that already has an entry (ignoring
    // case) works as SetValue of the renamed name: the existing entry takes the renamed value and
    // keeps its written form and its place in the name order, and the renamed name leaves the
    // name order, so each name stands there once. The line index is not changed.
    void ReplaceAll(const CStdStr& search, const CStdStr& replacement, bool rename);

    // A stamp that changes with every change of the section's names, values or name, and is never
    // given to two sections of the process: a cache keyed by section and stamp stays valid
    // exactly as long as the section is unchanged. The cursors do not count as changes.
    uint64_t GetVersion() const { return version_; }

  private:
    friend class IniFile;

    // The value map's key order: that of CollateLess under the global locale of the section's
    // construction. Under the classic locale (lowering touches A-Z only, collation compares bytes)
    // it compares in place; under any other it asks CollateIgnoreCase.
    class KeyLess {
      public:
        using is_transparent = void;
        KeyLess();
        bool operator()(std::string_view x, std::string_view y) const {
            return classic_ ? DescendingAscii(x, y) : CollateIgnoreCase(x, y) < 0;
        }
        // True when neither name comes before the other: one key of the map.
        bool Same(std::string_view x, std::string_view y) const {
            return classic_ ? SameAscii(x, y) : CollateIgnoreCase(x, y) == 0;
        }

      private:
        // x comes first when its lowered bytes compare greater, as unsigned bytes, than those of
        // y; a text comes before the shorter texts it begins with.
        static bool DescendingAscii(std::string_view x, std::string_view y) {
            const size_t n = x.size() < y.size() ? x.size() : y.size();
            // Names of one section often share a long folder prefix: equal bytes lower equally,
            // so the common start is passed over eight bytes at a time.
            size_t i = 0;
            for (; i + 8 <= n; i += 8) {
                uint64_t a;
                uint64_t b;
                std::memcpy(&a, x.data() + i, 8);
                std::memcpy(&b, y.data() + i, 8);
                if (a != b) {
                    // The first byte that differs; the bytes before it are equal.
                    if constexpr (std::endian::native == std::endian::little) {
                        i += static_cast<size_t>(__builtin_ctzll(a ^ b)) / 8;
                    }
                    break;
                }
            }
            for (; i < n; ++i) {
                const unsigned char a = Lower(static_cast<unsigned char>(x[i]));
                const unsigned char b = Lower(static_cast<unsigned char>(y[i]));
                if (a != b) {
                    return a > b;
                }
            }
            return x.size() > y.size();
        }
        static bool SameAscii(std::string_view x, std::string_view y) {
            if (x.size() != y.size()) {
                return false;
            }
            if (x.empty() || std::memcmp(x.data(), y.data(), x.size()) == 0) {
                return true;
            }
            // Names of one section tend to differ near their ends (File0001.dat, File0002.dat):
            // the comparison runs from the end.
            for (size_t i = x.size(); i-- > 0;) {
                if (Lower(static_cast<unsigned char>(x[i])) !=
                    Lower(static_cast<unsigned char>(y[i]))) {
                    return false;
                }
            }
            return true;
        }
        static unsigned char Lower(unsigned char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
        }

        bool classic_;
    };
    using ValueMap = std::map<CStdStr, CStdStr, KeyLess>;

    // Records one value line; the reader's path, which hands over texts it no longer needs.
    void setValue(CStdStr&& name, CStdStr&& value);
    // The entry of the name, or end(). Names are mostly set and looked up in runs, each next to
    // the one before in the map (the generated names of value-only lines, files of one folder in
    // ascending order: each comes right before the previous one in the map's descending order),
    // so the entry last set (after a removal: the entry after the removed one) and the one before
    // it are tried before a search. NOTE: a lookup writes nothing, so that threads may read one
    // section at the same time (the language messages, read by the GUI and the list fills).
    ValueMap::const_iterator lookup(std::string_view name) const { return lookupFrom(near_, name); }
    // The same, trying the entry given and the one before it first.
    ValueMap::const_iterator lookupFrom(ValueMap::const_iterator near, std::string_view name) const;
    // Removes the entry; lookups start next from the entry after it.
    void erase(ValueMap::const_iterator entry);
    // A new stamp from the process-wide counter.
    static uint64_t NextVersion();
    void touch() { version_ = NextVersion(); }

    CStdStr name_;
    uint64_t version_ = NextVersion();
    int32_t valueCursor_ = 0;
    int32_t lineCursor_ = 0;
    // The name order. A deque: names removed in their order (an uninstall empties a log section
    // from its first name on) leave from the front without moving the others.
    std::deque<CStdStr> names_;
    ValueMap values_;
    // The entry last set, or the one after the entry last removed: where lookup and setValue
    // look first.
    ValueMap::const_iterator near_ = values_.end();
    // Entry i holds the (name, value) of the i-th SetValue call.
    std::vector<std::pair<CStdStr, CStdStr>> lines_;
};

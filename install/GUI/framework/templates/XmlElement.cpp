/*
 * Looks up attributes ignoring ASCII case and hands out copies of the attribute map and child
 * list; the copied child pointers still lead into the document's tree.
 */
#include "framework/templates/XmlElement.h"

#include <algorithm>

namespace {

unsigned char LowerAscii(char c) {
    // Unsigned, so that bytes of multi-byte UTF-8 characters sort above ASCII on every platform.
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

}  // namespace

bool XmlNameLess::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return LowerAscii(x) < LowerAscii(y);
    });
}

int XmlElement::GetAttributes(Attributes& attributes) const {
    attributes = attributes_;
    return static_cast<int>(attributes_.size());
}

int XmlElement::GetChildren(Children& children) const {
    children = children_;
    return static_cast<int>(children_.size());
}

bool XmlElement::FindAttribute(std::string_view name, CStdStr& value) const {
    // Searches by the view directly, without building a CStdStr.
    const auto found = attributes_.find(name);
    if (found == attributes_.end()) {
        return false;
    }
    value = found->second;
    return true;
}

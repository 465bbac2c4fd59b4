// XmlElement: one element of a GUI template file, as XmlDocument reads it.
//
// An element has its tag name (as written), its attributes, its text and its child elements.
// Attribute names compare ignoring the case of ASCII letters: names that differ only in case are
// one attribute, which keeps the case of its first occurrence and the value of its last. The text
// is the character data directly inside the element, also between its children, joined and
// cleaned up as XmlDocument.h says. Names, values and texts are UTF-8, as the parser gives them.
//
// Ownership: the XmlDocument owns every element of its tree. An element only points at its parent
// and its children, so a copy (copy construction or assignment) shares the children with the
// element it was copied from, and every pointer into a tree is valid only while its document
// lives.
#pragma once

#include <map>
#include <string_view>
#include <vector>

#include "core/CStdStr.h"

// The order of attribute names: byte order after lowering the ASCII letters.
struct XmlNameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

class XmlElement {
  public:
    using Attributes = std::map<CStdStr, CStdStr, XmlNameLess>;
    using Children = std::vector<XmlElement*>;

    // Empty name, no attributes, empty text, no parent, no children.
    XmlElement() = default;

    CStdStr GetName() const { return name_; }
    CStdStr GetText() const { return text_; }
    // Makes the map a copy of the attributes; returns their number.
    int GetAttributes(Attributes& attributes) const;
    // Makes the list a copy of the child pointers, in document order; returns their number.
    int GetChildren(Children& children) const;

    // The value of the attribute (name in any case) into value; false, value untouched, when the
    // element has no such attribute.
    bool FindAttribute(std::string_view name, CStdStr& value) const;
    // The enclosing element; null for the root.
    XmlElement* GetParent() const { return parent_; }

  private:
    friend class XmlDocument;

    CStdStr name_;
    Attributes attributes_;
    CStdStr text_;
    XmlElement* parent_ = nullptr;
    Children children_;
};

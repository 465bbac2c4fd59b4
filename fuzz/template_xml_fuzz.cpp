// Fuzz target of the GUI template reader: any bytes as a template file, read into its element
// tree once in the reader's blocks and once in a single block. Every element of each tree is
// walked (names, attributes, texts, children and their parent links). A file that is read whole
// in one way is read whole in the other, and then both trees are the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "FuzzMachine.h"
#include "framework/templates/XmlDocument.h"
#include "framework/templates/XmlElement.h"

namespace {

constexpr char kTemplatePath[] = "C:\\Pkg\\Install\\Config\\fuzz.xml";

// Every element of the tree, depth first, as one text; the walk checks the parent links.
std::string Flatten(const XmlElement* root) {
    std::string flat;
    std::vector<std::pair<const XmlElement*, const XmlElement*>> pending;  // element, its parent
    if (root != nullptr) {
        pending.emplace_back(root, nullptr);
    }
    XmlElement::Attributes attributes;
    XmlElement::Children children;
    while (!pending.empty()) {
        const auto [element, parent] = pending.back();
        pending.pop_back();
        fuzz::Require(element->GetParent() == parent, "an element's parent link is wrong",
                      element->GetName());
        flat += "<" + element->GetName();
        element->GetAttributes(attributes);
        for (const auto& [name, value] : attributes) {
            flat += " " + name + "=" + value;
        }
        flat += ">" + element->GetText();
        const int count = element->GetChildren(children);
        fuzz::Require(count == static_cast<int>(children.size()), "the child count is wrong");
        flat += "#" + std::to_string(count);
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            pending.emplace_back(*child, element);
        }
    }
    return flat;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::FuzzMachine::BeginInput() ||
        !fuzz::FuzzMachine::WriteInput(kTemplatePath, data, size)) {
        return 0;
    }
    XmlDocument blocks(kTemplatePath);
    const std::string inBlocks = Flatten(blocks.Parse());
    XmlDocument single(kTemplatePath, size + 1);
    const std::string inOne = Flatten(single.Parse());
    fuzz::Require(blocks.ParsedWhole() == single.ParsedWhole(),
                  "the file reads whole one way but not the other");
    if (blocks.ParsedWhole()) {
        fuzz::Require(inBlocks == inOne, "the blocks of the read change the tree", inBlocks);
    }
    return 0;
}

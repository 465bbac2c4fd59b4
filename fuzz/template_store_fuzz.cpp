// Fuzz target of the template store: any bytes as the main template file, whose elements are
// turned into window templates as at the program's start. The file may include itself and the
// two files of the corpus's includes ("a.xml", "b.xml" in the configuration folder), which are the
// input too, so includes and their cycles are walked. Every template stored must point at data
// that the walk collected, and every key must be in upper case.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "FuzzMachine.h"
#include "framework/templates/XmlDocument.h"
#include "framework/windows/BaseApp.h"
#include "framework/windows/GuiElement.h"
#include "platform/AsciiText.h"

namespace {

constexpr const char* kTemplatePaths[] = {
    "C:\\Pkg\\Install\\Config\\uninstall.xml",
    "C:\\Pkg\\Install\\Config\\a.xml",
    "C:\\Pkg\\Install\\Config\\b.xml",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::FuzzMachine::BeginInput()) {
        return 0;
    }
    for (const char* path : kTemplatePaths) {
        if (!fuzz::FuzzMachine::WriteInput(path, data, size)) {
            return 0;
        }
    }
    XmlDocument document(kTemplatePaths[0]);
    const XmlElement* root = document.Parse();
    if (root == nullptr) {
        return 0;
    }
    BaseApp::TemplateStore store;
    GuiElement::ReadFiles readFiles;
    GuiElement::MarkRead(readFiles, kTemplatePaths[0]);
    GuiElement element(*root);
    element.BuildTemplateTree(store, BaseApp::kRootTemplate, readFiles);
    GuiElement::DataList collected;
    element.TakeControlData(collected);

    std::set<const ControlData*> known;
    for (const auto& item : collected) {
        known.insert(item.get());
    }
    for (const auto& [key, controls] : store) {
        fuzz::Require(key == platform::AsciiUpper(key), "a key is not in upper case", key);
        fuzz::Require(controls->GetCount() > 0, "an empty list is stored", key);
        for (const ControlTemplate& control : *controls) {
            fuzz::Require(control.data != nullptr && known.count(control.data) == 1,
                          "a template points at data the walk did not collect", control.name);
        }
    }
    return 0;
}

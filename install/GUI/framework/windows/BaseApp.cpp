/*
 * Keeps the window templates and the control data they point at, and fills both from a template
 * file. BuildTemplates lets XmlDocument read the file, lets GuiElement turn the tree into
 * templates, and then takes over the data; the lookups afterwards only read the store. Leaving the
 * application goes through two flags that ExitApp sets before it asks the top window to close, one
 * of which decides whether ConfirmCancel shows its question.
 */
#include "framework/windows/BaseApp.h"

#include "core/DebugLog.h"
#include "core/FileOp.h"
#include "core/NlsFile.h"
#include "framework/base/ExtendedStyle.h"
#include "framework/base/MessageDialog.h"
#include "framework/base/NetworkBrowser.h"
#include "framework/base/PictureHook.h"
#include "framework/base/SystemFileDialog.h"
#include "framework/base/SystemMessageBox.h"
#include "framework/base/WxBridge.h"
#include "framework/controls/FocusHandler.h"
#include "framework/templates/XmlDocument.h"
#include "framework/windows/GuiElement.h"
#include "platform/AsciiText.h"
#include "platform/TestReset.h"

BaseApp::BaseApp() {
    // A static local, so the reset is registered once however many application objects are made.
    [[maybe_unused]] static const bool registered = platform::RegisterTestReset(&ResetForTests);
    InstallMessageBoxPresenter();
    InstallFileDialogPresenter();
    InstallNetworkBrowserPresenter();
    InstallWindowStyleHost();
}

BaseApp::~BaseApp() {
    clear();
    FocusHandler::DeleteAll();
}

void BaseApp::clear() {
    // The data first: the templates point at it, never the other way round.
    ownedData_.clear();
    templates_.clear();
    windowHistory_.clear();
}

bool BaseApp::ExitApp(bool prompt) {
    // Stored before the window is looked up, so the choice holds even when there is no window to
    // close.
    prompt_ = prompt;
    wxWindow* top = GetTopWindow();
    if (top == nullptr) {
        return false;
    }
    // Set before Close, because Close runs the window's close handling before it returns and that
    // handling reads the flag.
    closing_ = true;
    // The windows leave their pictures before they close, when pictures are being taken.
    PictureHook::TakePictures();
    return top->Close(false);
}

bool BaseApp::ConfirmCancel() {
    if (!prompt_) {
        return true;
    }
    const CStdStr caption = NlsFile::Resolve("%CancelRusureTitle%");
    const CStdStr message = NlsFile::Resolve("%CancelRusure%");
    MessageDialog dialog(nullptr, message, caption, wxYES_NO | wxNO_DEFAULT);
    // Only an explicit No refuses; every other result of the dialog counts as consent.
    return dialog.ShowModal() != wxID_NO;
}

void BaseApp::OnAssertFailure(const wxChar* file, int line, const wxChar* function,
                              const wxChar* condition, const wxChar* message) {
    // The toolkit may pass null for a part it does not know, such as the message; it becomes an
    // empty text.
    const auto text = [](const wxChar* from) {
        return from != nullptr ? FromWxString(from) : CStdStr();
    };
    GetDebugLog() << "BaseApp::OnAssertFailure: the toolkit's check " << text(condition)
                  << " failed in " << text(function) << " (" << text(file) << ", line " << line
                  << "): " << text(message) << std::endl;
}

bool BaseApp::BuildTemplates(const PathObject& file) {
    const CStdStr path = file.GetFullPath();
    if (!FileOp::FileExists(file)) {
        GetDebugLog() << "BaseApp::BuildTemplates: XML file does not exist: " << path
                      << std::endl;
        return false;
    }
    // Declared before the GuiElement made from its root, so that it is destroyed after it: the
    // elements belong to the document.
    XmlDocument document(path);
    const XmlElement* root = document.Parse();
    if (root == nullptr || !platform::EqualIgnoringCase(root->GetName(), "GUI")) {
        GetDebugLog() << "BaseApp::BuildTemplates: Invalid XmlElement." << std::endl;
        return false;
    }
    // NOTE: windows built from a file cut short would lack what the rest held (a page, the
    // progress window) and run on without it; the document has logged where the reading stopped.
    if (!document.ParsedWhole()) {
        return false;
    }
    GuiElement::ReadFiles readFiles;
    // The top file is entered first, so the set already holds it when the build below receives it.
    GuiElement::MarkRead(readFiles, path);
    GuiElement element(*root);
    const bool built = element.BuildTemplateTree(templates_, kRootTemplate, readFiles);
    GuiElement::DataList data;
    // Done even when the build failed, because templates stored before the failure stay in the
    // store and point at this data, which must outlive this call.
    element.TakeControlData(data);
    AdoptControlData(std::move(data));
    return built;
}

void BaseApp::SetWindowTemplate(const CStdStr& window,
                                std::unique_ptr<ControlTemplateList> controls) {
    CStdStr key(platform::AsciiUpper(window));
    if (controls == nullptr) {
        // Erasing instead of storing the null keeps the entry out of GetControlNames, which
        // dereferences each list other than ROOT's.
        templates_.erase(key);
        return;
    }
    templates_[std::move(key)] = std::move(controls);
}

ControlTemplateList* BaseApp::GetWindowTemplate(const CStdStr& window) const {
    // The key must be folded exactly as in SetWindowTemplate, because the map itself compares with
    // case.
    const auto found = templates_.find(CStdStr(platform::AsciiUpper(window)));
    return found != templates_.end() ? found->second.get() : nullptr;
}

ControlTemplate* BaseApp::GetControlTemplate(const CStdStr& window, const CStdStr& control) const {
    ControlTemplateList* controls = GetWindowTemplate(window);
    return controls != nullptr ? controls->Find(control) : nullptr;
}

void BaseApp::GetControlNames(std::vector<CStdStr>& names) const {
    for (const auto& [window, controls] : templates_) {
        if (platform::EqualIgnoringCase(window, kRootTemplate)) {
            continue;
        }
        for (const ControlTemplate& control : *controls) {
            // Appended without clearing the list or dropping duplicates: a name used in two
            // windows appears twice.
            names.push_back(control.name);
        }
    }
}

void BaseApp::AdoptControlData(std::vector<std::unique_ptr<ControlData>> data) {
    for (std::unique_ptr<ControlData>& item : data) {
        ownedData_.push_back(std::move(item));
    }
}

void BaseApp::ResetForTests() {
    // The cast gives null when no application exists or it is of another class, and then there is
    // nothing to reset.
    if (auto* app = dynamic_cast<BaseApp*>(wxApp::GetInstance())) {
        app->clear();
        app->prompt_ = true;
        app->closing_ = false;
    }
}

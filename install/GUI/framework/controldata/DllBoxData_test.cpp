/*
 * Runs DllBoxData against a test provider that records its calls, their parameters and threads,
 * and the log paths it was given. Most tests call Fill directly, which runs the list function on
 * the test's own thread. Two tests fill through a real ListBox instead and use the provider's gate
 * to hold the function on the fill thread while they look at the list. The log is compared as a
 * whole, so an unexpected line fails a test as much as a missing one.
 */
#include "framework/controldata/DllBoxData.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/NlsFile.h"
#include "framework/controldata/testsupport/ListProvider.h"
#include "framework/controls/ListBox.h"
#include "framework/scripts/testsupport/ScriptedControlTest.h"
#include "platform/FileIo.h"

namespace {

using guitest::ListProvider;

// Gives the script reference "!Model" the value "Laser"; any other text stays as it is.
class ModelExtension : public ScriptExtension {
  public:
    int RunScript(const CStdStr&, const std::vector<CStdStr>&) override { return 2; }
    // Only the exact text matches; one that merely contains "!Model" passes through unchanged.
    bool ResolveScriptString(const CStdStr& input, CStdStr& output) override {
        output = input == "!Model" ? CStdStr("Laser") : input;
        return true;
    }
};

// The program C:\A\B\prog.exe, its provider library C:\A\B\list.dll, the language texts of the
// list and the debug log at C:\Temp\debug.log.
class DllBoxDataTest : public guitest::ScriptedControlTest {
  protected:
    static constexpr char kProgramFolder[] = "C:\\A\\B";

    // The language texts and the provider must be in place before a test makes its data, as the
    // constructor fetches the wait text and loads the library at once. The log is cleared last, so
    // that lines from the set-up do not count in the tests' comparisons.
    void SetUp() override {
        ScriptedControlTest::SetUp();
        UseScript("", {"List1"}, &extension_);
        ASSERT_TRUE(WriteFile("C:\\A\\config\\nls\\en.nls",
                              "[Global]\nListBoxSearching=Searching the network...\n"
                              "Laser=Laser printer\n"));
        NlsFile::LoadFile("C:\\A\\config\\nls\\en.nls", "en");
        ASSERT_TRUE(provider_.Install(std::string(kProgramFolder) + "\\list.dll"));
        ClearLog();
    }

    // The lines of the debug log; the log starts anew.
    static std::vector<std::string> LogOnce() { return TakeLog(); }

    ModelExtension extension_;
    ListProvider provider_;
};

TEST_F(DllBoxDataTest, TheLibraryGetsTheDebugLogOnceAndTheParametersOnEachFill) {
    // The text splits into four fields: "a", an empty one, "b" and "!Model", which the extension
    // turns into "Laser".
    DllBoxData data(PathObject("list.dll"), ListProvider::kListFunction, "a||b|!Model");
    EXPECT_TRUE(data.IsLoaded());
    EXPECT_TRUE(data.NeedsThread());
    EXPECT_EQ(data.GetWaitText(), "Searching the network...");
    EXPECT_EQ(provider_.DebugLogPaths(), std::vector<std::string>{logtest::kLogPath});
    EXPECT_EQ(data.GetParameters(), (std::vector<CStdStr>{"a", "", "b", "Laser"}));

    // "%Laser%" is a complete reference and becomes "Laser printer"; the single "%" in "100% sure"
    // has no partner and must survive.
    provider_.SetList({"%Laser%|LPT1:", "100% sure|USB001"});
    data.Fill();
    data.Fill();
    ASSERT_EQ(provider_.Calls().size(), 2u);
    EXPECT_EQ(provider_.Calls()[1].parameters, (std::vector<CStdStr>{"a", "", "b", "Laser"}));
    // Two items after two fills show that the second fill replaced the first one's items rather
    // than adding to them.
    EXPECT_EQ(data.GetItems(), (std::vector<CStdStr>{"Laser printer|LPT1:", "100% sure|USB001"}));
    EXPECT_EQ(provider_.DebugLogPaths().size(), 1u);

    // New parameters reach the next fill; the function works on a copy of them.
    data.SetParameters({"x"});
    data.Fill();
    EXPECT_EQ(provider_.Calls()[2].parameters, std::vector<CStdStr>{"x"});
    EXPECT_TRUE(LogOnce().empty());
}

TEST_F(DllBoxDataTest, AListShowsTheWaitTextWhileTheFunctionRunsOnTheFillThread) {
    DllBoxData data(PathObject("list.dll"), ListProvider::kListFunction, "a||b");
    provider_.SetList({"%Laser%|LPT1:"});
    // The gate is closed before the list is made, because making the list starts the fill;
    // otherwise the function could finish before the wait text is checked.
    provider_.CloseGate();
    auto* list = new ListBox(page_, wxID_ANY, &data, wxPoint(10, 10), wxSize(300, 150),
                             ListBox::kDefaultStyle);
    // Once the function stands at the gate the fill has surely begun and cannot end, so the checks
    // below do not depend on timing.
    provider_.WaitUntilAtGate();
    EXPECT_TRUE(list->IsFilling());
    wxListItem heading;
    heading.SetMask(wxLIST_MASK_TEXT);
    list->GetColumn(0, heading);
    EXPECT_EQ(heading.GetText(), "Searching the network...");

    provider_.OpenGate();
    ASSERT_TRUE(guitest::RunUntil([list] { return !list->IsFilling(); }, "the fill's end"));
    ASSERT_EQ(provider_.Calls().size(), 1u);
    EXPECT_EQ(provider_.Calls()[0].parameters, (std::vector<CStdStr>{"a", "", "b"}));
    // The calling thread's id was recorded inside the function; it must differ from the one
    // running this test.
    EXPECT_NE(provider_.Calls()[0].thread, std::this_thread::get_id());
    EXPECT_EQ(list->GetItemCount(), 1);
    // The provider's texts are shown as they came, their language references resolved.
    EXPECT_EQ(list->wxListCtrl::GetItemText(0, 0), "Laser printer");
    // The list was given a pointer to the local data, so it is destroyed while that data still
    // exists.
    list->Destroy();
}

// The fill thread resolves the provider's texts while the GUI thread reads messages too (a script
// or a timer does): both only read the messages, so neither disturbs the other.
TEST_F(DllBoxDataTest, AFillResolvesItsTextsWhileTheGuiThreadReadsMessages) {
    DllBoxData data(PathObject("list.dll"), ListProvider::kListFunction, "");
    // Many rows make the resolving last longer and so give the two threads more chance to read at
    // the same time.
    constexpr int kRows = 200;
    std::vector<CStdStr> texts;
    for (int row = 0; row < kRows; ++row) {
        texts.push_back("%Laser%|" + std::to_string(row));
    }
    provider_.SetList(texts);
    provider_.CloseGate();
    auto* list = new ListBox(page_, wxID_ANY, &data, wxPoint(10, 10), wxSize(300, 150),
                             ListBox::kDefaultStyle);
    provider_.WaitUntilAtGate();
    // Opened just before the polling starts, so that the reads in the condition fall together with
    // the resolving.
    provider_.OpenGate();
    bool read = true;
    ASSERT_TRUE(guitest::RunUntil(
        [&] {
            // One wrong text makes the result false for good: the "&&" then skips further reads,
            // and the check after the wait reports it.
            read = read && NlsFile::GetString("ListBoxSearching") == "Searching the network...";
            return !list->IsFilling();
        },
        "the fill's end"));
    EXPECT_TRUE(read);
    ASSERT_EQ(list->GetItemCount(), kRows);
    for (int row = 0; row < kRows; ++row) {
        EXPECT_EQ(list->wxListCtrl::GetItemText(row, 0), "Laser printer") << row;
    }
    list->Destroy();
}

TEST_F(DllBoxDataTest, ANullListLeavesNoItemAndIsLogged) {
    DllBoxData data(PathObject("list.dll"), ListProvider::kListFunction, "");
    // With an empty parameter text the constructor returns before splitting, so there is no
    // parameter at all, not one empty parameter.
    EXPECT_TRUE(data.GetParameters().empty());
    // An item from before the fill makes the clearing visible; without it an empty result would
    // prove nothing.
    data.AddItem("old");
    provider_.SetNullList();
    data.Fill();
    EXPECT_TRUE(data.GetItems().empty());
    EXPECT_EQ(LogOnce(), std::vector<std::string>{"DllBoxData::Fill: list function gave no list."});
    // An empty list leaves no item either, without a word.
    data.AddItem("old");
    provider_.SetList({});
    data.Fill();
    EXPECT_TRUE(data.GetItems().empty());
    EXPECT_TRUE(LogOnce().empty());
}

// The missing export is optional, so its absence is neither logged nor a hindrance to finding the
// list function.
TEST_F(DllBoxDataTest, ALibraryWithoutSetupDebugLogStillGivesItsList) {
    ListProvider other;
    ASSERT_TRUE(other.Install("C:\\A\\B\\other.dll", ListProvider::Exports::kWithoutSetupDebugLog));
    DllBoxData data(PathObject("other.dll"), ListProvider::kListFunction, "");
    other.SetList({"one"});
    data.Fill();
    EXPECT_EQ(data.GetItems(), std::vector<CStdStr>{"one"});
    EXPECT_TRUE(other.DebugLogPaths().empty());
    EXPECT_TRUE(LogOnce().empty());
}

TEST_F(DllBoxDataTest, AMissingLibraryOrFunctionIsLoggedAndEveryFillDoesNothing) {
    // The two cases fail at different steps. A library that does not load ends the constructor
    // before the parameters are split, so none are kept; a missing function lets it go on, and
    // "a|!Model" becomes "a" and "Laser".
    const struct {
        const char* library;
        const char* function;
        const char* line;
        std::vector<CStdStr> parameters;
    } cases[] = {
        {"none.dll",
         ListProvider::kListFunction,
         "DllBoxData::ctor: DLL not loaded: C:\\A\\B\\none.dll (Error code: 126)",
         {}},
        // Without the function the parameters are kept all the same.
        {"list.dll",
         "NoSuchList",
         "DllBoxData::ctor: GetProcAddress failed.  Function: NoSuchList (Error code: 127)",
         {"a", "Laser"}},
    };
    for (const auto& c : cases) {
        DllBoxData data(PathObject(c.library), c.function, "a|!Model");
        EXPECT_FALSE(data.IsLoaded()) << c.library;
        EXPECT_EQ(LogOnce(), std::vector<std::string>{c.line}) << c.library;
        EXPECT_EQ(data.GetParameters(), c.parameters) << c.library;
        // Fill returns before it clears the items, so this one stays, unlike after a null list.
        data.AddItem("kept");
        data.Fill();
        EXPECT_EQ(data.GetItems(), std::vector<CStdStr>{"kept"}) << c.library;
    }
    // The second case did load the provider's library, yet its list function was never called.
    EXPECT_TRUE(provider_.Calls().empty());
}

TEST_F(DllBoxDataTest, ALibraryPathWithoutDriveIsTakenInTheProgramsFolder) {
    ListProvider inProgramFolder;
    ListProvider inCurrentFolder;
    // Both folders hold the same relative path and the current folder is C:\Work, so a load
    // relative to the current folder would reach the other provider and show in its records.
    ASSERT_TRUE(inProgramFolder.Install("C:\\A\\B\\sub\\list.dll"));
    ASSERT_TRUE(inCurrentFolder.Install("C:\\Work\\sub\\list.dll"));
    ASSERT_TRUE(platform::SetCurrentDirectory("C:\\Work"));
    DllBoxData data(PathObject("sub\\list.dll"), ListProvider::kListFunction, "");
    data.Fill();
    EXPECT_EQ(inProgramFolder.Calls().size(), 1u);
    EXPECT_EQ(inProgramFolder.DebugLogPaths().size(), 1u);
    EXPECT_TRUE(inCurrentFolder.Calls().empty());
    EXPECT_TRUE(inCurrentFolder.DebugLogPaths().empty());

    const struct {
        const char* given;
        const char* loaded;
    } cases[] = {
        {"list.dll", "C:\\A\\B\\list.dll"},
        {"sub\\list.dll", "C:\\A\\B\\sub\\list.dll"},
        {"sub/deeper\\list.dll", "C:\\A\\B\\sub\\deeper\\list.dll"},
        {"D:\\Libs\\list.dll", "D:\\Libs\\list.dll"},
        {"\\opt\\lib\\list.so", "\\opt\\lib\\list.so"},
        {"\\\\server\\share\\list.dll", "\\\\server\\share\\list.dll"},
    };
    // LibraryPath only builds text, so these libraries need not exist. The mixed separators of
    // "sub/deeper\list.dll" come out as backslashes, and the rooted paths come back unchanged.
    for (const auto& c : cases) {
        EXPECT_EQ(DllBoxData::LibraryPath(PathObject(c.given)), c.loaded) << c.given;
    }
}

}  // namespace

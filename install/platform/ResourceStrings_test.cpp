/*
 * Checks the string-resource layer on simulated Windows versions: which library holds the wizard's
 * title, how the language file is named, how LoadString cuts and fails, and how test overrides are
 * undone. Most checks go through one helper that loads, reads and frees in a single step, so a row
 * of expected text also covers the load result. Last-error checks put a sentinel in place
 * beforehand, so that an error left by an earlier call cannot pass for the expected one.
 */
#include "platform/ResourceStrings.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/LastError.h"
#include "platform/SystemLibraries.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

using machinetest::kSentinel;

class ResourceStringsTest : public MachineTest {
  protected:
    // The text of the string of the library loaded by the name; "(no library)" when it does not
    // load, "(no string)" when it has no such string.
    static std::string Text(const char* library, uint32_t id) {
        // Goes through the public calls in their required order: load, read, then free before
        // returning, so no case leaves a module open.
        const ResourceModule module = LoadResourceLibrary(library);
        if (module == kNullResourceModule) {
            return "(no library)";
        }
        char buffer[1024];
        const int length = LoadString(module, id, buffer, sizeof buffer);
        EXPECT_TRUE(FreeResourceLibrary(module));
        // The length leaves out the NUL, so it is the exact size of the string built here.
        return length == 0 ? "(no string)" : std::string(buffer, length);
    }
};

struct TitleCase {
    // Points at the simulated system that the row runs on.
    const machinetest::Windows* windows;
    const char* library;
    uint32_t id;
    const char* text;
};

// The rows pair each system with both title numbers and with different spellings of the path: a
// bare name, a full path in another case, a wrong folder and an unknown library. The last row
// fails because a bare name means the system folder, while a language file is accepted only in the
// language folder.
const TitleCase kTitles[] = {
    {&machinetest::kXP, "newdev.dll", 2040, "Found New Hardware Wizard"},
    {&machinetest::kXP, "C:\\WINDOWS\\system32\\NewDev.dll", 2040, "Found New Hardware Wizard"},
    {&machinetest::kXP, "C:\\Windows\\System32\\en-US\\newdev.dll.mui", 2123, "(no library)"},
    {&machinetest::kXP, "C:\\Other\\newdev.dll", 2040, "(no library)"},
    {&machinetest::kXP, "user32.dll", 2040, "(no library)"},
    {&machinetest::kXP, "newdev.dll", 2123, "(no string)"},
    {&machinetest::kVista, "newdev.dll", 2040, "(no string)"},
    {&machinetest::kVista, "C:\\Windows\\System32\\en-US\\newdev.dll.mui", 2123,
     "Found New Hardware"},
    {&machinetest::kVista, "newdev.dll.mui", 2123, "(no library)"},
};

TEST_F(ResourceStringsTest, TheNewDeviceWizardsTitleIsInTheLibraryOrItsLanguageFile) {
    for (const TitleCase& c : kTitles) {
        // Set for each row, because the texts and the system folder depend on the machine profile.
        UseWindows(*c.windows);
        EXPECT_EQ(Text(c.library, c.id), c.text) << c.library << " " << c.windows->major;
    }
}

TEST_F(ResourceStringsTest, TheLanguageFileIsNamedForTheUsersLanguageOnVistaOnly) {
    KernelLibrary kernel;
    auto getMuiPath = kernel.Get<GetFileMuiPathFunction>("GetFileMUIPath");
    ASSERT_NE(getMuiPath, nullptr);
    UseWindows(machinetest::kVista);
    char path[260];
    uint32_t length = sizeof path;
    // A null language pointer leaves out the language name; only the path is asked for.
    ASSERT_TRUE(getMuiPath(0, "C:\\Windows\\System32\\newdev.dll", nullptr, nullptr, path, &length,
                           nullptr));
    EXPECT_STREQ(path, "C:\\Windows\\System32\\en-US\\newdev.dll.mui");
    // On success the length counts the NUL as well: 40 characters of path give 41.
    EXPECT_EQ(length, std::string(path).size() + 1);

    // A buffer that is too small gets nothing and learns the size.
    char small[8] = "keep";
    // 8 bytes are far short of the 41 needed, so the call must report the size and leave "keep"
    // untouched.
    length = sizeof small;
    SetLastError(kSentinel);
    EXPECT_FALSE(getMuiPath(0, "C:\\Windows\\System32\\newdev.dll", nullptr, nullptr, small,
                            &length, nullptr));
    EXPECT_EQ(GetLastError(), kErrorInsufficientBuffer);
    EXPECT_EQ(length, std::string(path).size() + 1);
    EXPECT_STREQ(small, "keep");

    // 0x0407 is German for Germany, so both the folder name and the place where the file is found
    // must move to "de-DE".
    ChangeProfile([](MachineProfile& profile) { profile.languageId = 0x0407; });
    length = sizeof path;
    ASSERT_TRUE(getMuiPath(0, "C:\\Windows\\System32\\newdev.dll", nullptr, nullptr, path, &length,
                           nullptr));
    EXPECT_STREQ(path, "C:\\Windows\\System32\\de-DE\\newdev.dll.mui");
    // Loading the path just returned shows that naming and loading agree on the user's language.
    EXPECT_EQ(Text(path, 2123), "Found New Hardware");

    // A library without language file, and any library before Vista, has none.
    length = sizeof path;
    SetLastError(kSentinel);
    // The folder is right, but the layer holds no texts for this library's language file.
    EXPECT_FALSE(getMuiPath(0, "C:\\Windows\\System32\\user32.dll", nullptr, nullptr, path, &length,
                            nullptr));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    UseWindows(machinetest::kXP);
    length = sizeof path;
    EXPECT_FALSE(getMuiPath(0, "C:\\Windows\\System32\\newdev.dll", nullptr, nullptr, path, &length,
                            nullptr));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

TEST_F(ResourceStringsTest, LoadStringCutsToTheBufferAndChecksItsModule) {
    UseWindows(machinetest::kXP);
    const ResourceModule module = LoadResourceLibrary("newdev.dll");
    ASSERT_NE(module, kNullResourceModule);
    // Six bytes leave room for five characters and the NUL, so the title is cut after "Found".
    char buffer[6] = "xxxxx";
    // LoadString copies at most the buffer's size less one characters, then a NUL.
    EXPECT_EQ(LoadString(module, 2040, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "Found");
    SetLastError(kSentinel);
    // The module is still open, so it is the null buffer that fails.
    EXPECT_EQ(LoadString(module, 2040, nullptr, 10), 0);
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
    SetLastError(kSentinel);
    EXPECT_EQ(LoadString(module, 9999, buffer, sizeof buffer), 0);
    EXPECT_EQ(GetLastError(), kErrorResourceNameNotFound);
    ASSERT_TRUE(FreeResourceLibrary(module));
    SetLastError(kSentinel);
    // Reading through a freed handle must fail on the handle, although the buffer and number are
    // good.
    EXPECT_EQ(LoadString(module, 2040, buffer, sizeof buffer), 0);
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
    // A second free of the same handle finds no entry.
    EXPECT_FALSE(FreeResourceLibrary(module));
}

TEST_F(ResourceStringsTest, TestsChangeTextsAndMakeLibrariesMissing) {
    UseWindows(machinetest::kXP);
    // The name is spelled in another case than in the load below, which shows that names are
    // matched ignoring case.
    SetResourceString("NEWDEV.dll", 2040, "Assistant.");
    EXPECT_EQ(Text("newdev.dll", 2040), "Assistant.");
    // An empty text hides the built-in title too, instead of bringing it back.
    SetResourceString("newdev.dll", 2040, "");
    EXPECT_EQ(Text("newdev.dll", 2040), "(no string)");
    SetResourceLibraryMissing("newdev.dll");
    SetLastError(kSentinel);
    EXPECT_EQ(LoadResourceLibrary("newdev.dll"), kNullResourceModule);
    EXPECT_EQ(GetLastError(), kErrorModNotFound);
    // One reset undoes both the removed text and the missing mark, so the original title can be
    // read again.
    ResetResourceStringsForTests();
    EXPECT_EQ(Text("newdev.dll", 2040), "Found New Hardware Wizard");
}

}  // namespace
}  // namespace platform

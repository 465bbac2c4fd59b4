/*
 * Checks the lookup by name in the run-time library: a found function works when called, and a
 * missing function or library gives no address and the matching error code. The switches are
 * process-wide, so the fixture resets the layer after each test.
 */
#include "platform/Advapi.h"

#include <gtest/gtest.h>

#include "platform/LastError.h"
#include "platform/TestReset.h"

namespace platform {
namespace {

class AdvapiTest : public ::testing::Test {
  protected:
    void TearDown() override { ResetAllForTests(); }
};

TEST_F(AdvapiTest, SetEntriesInAclIsFoundByItsExportName) {
    AdvapiLibrary library;
    ASSERT_TRUE(library.IsLoaded());
    auto setEntries = library.Get<SetEntriesInAclFunction>("SetEntriesInAclA");
    ASSERT_NE(setEntries, nullptr);
    ExplicitAccess access;
    // Any distinct mask would do: it has to come back unchanged as 0x2001f in the text of the
    // list.
    access.permissions = 0x2001F;
    access.mode = kSetAccess;
    access.trustee.sid = MakeWellKnownSid(WellKnownSid::kEveryone);
    Acl acl;
    EXPECT_EQ(setEntries(1, &access, nullptr, &acl), kErrorSuccess);
    EXPECT_EQ(AclToSddl(acl), "D:(A;;0x2001f;;;S-1-1-0)");
}

TEST_F(AdvapiTest, AnUnknownOrMissingFunctionHasNoAddress) {
    SetMissingAdvapiFunction("SetEntriesInAclA");
    AdvapiLibrary library;
    ASSERT_TRUE(library.IsLoaded());
    // GetProcAddress returns NULL and sets ERROR_PROC_NOT_FOUND.
    for (const char* name : {"SetEntriesInAclA", "NoSuchFunction", "setentriesinacla"}) {
        // A value that no lookup sets, so that a code left from the previous name cannot pass for
        // this one. The lower-case name in the list shows that names are matched with their case.
        SetLastError(0xdeadbeef);
        EXPECT_EQ(library.GetProc(name), nullptr) << name;
        EXPECT_EQ(GetLastError(), kErrorProcNotFound) << name;
    }
    // The library object was made while the function was missing, yet finds it now: the switch is
    // looked at on each lookup, not on loading.
    SetMissingAdvapiFunction("SetEntriesInAclA", false);
    EXPECT_NE(library.GetProc("SetEntriesInAclA"), nullptr);
}

TEST_F(AdvapiTest, AMissingLibraryDoesNotLoad) {
    SetAdvapiLibraryMissing(true);
    // LoadLibrary returns NULL and sets ERROR_MOD_NOT_FOUND.
    SetLastError(0xdeadbeef);
    AdvapiLibrary library;
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(GetLastError(), kErrorModNotFound);
    EXPECT_EQ(library.GetProc("SetEntriesInAclA"), nullptr);
    ResetAdvapiFaults();
    // A new object is made, as loading happens in the constructor.
    EXPECT_TRUE(AdvapiLibrary().IsLoaded());
}

uint32_t FakeFunction() {
    return 42;
}

TEST_F(AdvapiTest, OtherFunctionsCanBeRegistered) {
    RegisterAdvapiFunction("FakeFunctionA", reinterpret_cast<ProcAddress>(&FakeFunction));
    AdvapiLibrary library;
    auto fake = library.Get<uint32_t (*)()>("FakeFunctionA");
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake(), 42u);
}

}  // namespace
}  // namespace platform

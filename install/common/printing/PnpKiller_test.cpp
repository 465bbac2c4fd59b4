/*
 * Checks the removal of printer device entries on a simulated machine registry, through the two
 * public entry points. Each test adds device instances, runs a removal and then looks at which
 * keys are left. Access lists are compared as well, since keys that stay must end up with the list
 * they had.
 */
#include "printing/PnpKiller.h"

#include <gtest/gtest.h>

#include <string>

#include "core/testsupport/RegistryTestSupport.h"
#include "platform/DeviceSetup.h"
#include "platform/Registry.h"
#include "platform/testsupport/MachineTest.h"

namespace {

using registrytest::AccessOf;
using registrytest::SetAccess;

constexpr char kEnum[] = "SYSTEM\\CurrentControlSet\\Enum\\";

class PnpKillerTest : public MachineTest {
  protected:
    // A device instance as Windows enumerates it, with its description.
    static void AddInstance(const std::string& instance, const std::string& description) {
        // The device is added first, since the description is then written into its instance key.
        // That write runs in the system scope, and the text carries its terminating null as
        // registry strings do.
        ASSERT_TRUE(platform::AddDevice(instance, {"X"}));
        platform::SystemRegistryScope system;
        registrytest::SetValue(kEnum + instance, "DeviceDesc", platform::kRegSz,
                               description + std::string(1, '\0'));
    }
    static bool Exists(const std::string& key) {
        platform::RegKey opened = platform::kNullRegKey;
        // A key that cannot be opened for reading also counts as absent.
        if (platform::OpenRegKey(platform::kHKeyLocalMachine, kEnum + key, platform::kKeyRead,
                                 &opened) != 0) {
            return false;
        }
        platform::CloseRegKey(opened);
        return true;
    }
};

TEST_F(PnpKillerTest, MatchingInstancesAndTheirEmptiedDeviceGo) {
    // Both MODELA instances match, the second only after trimming and ignoring case, so the device
    // goes too. MODELB keeps one instance and must stay. The LPTENUM entry has the same
    // description, to show that each call searches one tree.
    AddInstance("USBPRINT\\MODELA\\1", "Vantrel Model A");
    AddInstance("USBPRINT\\MODELA\\2", "  vantrel MODEL a \t");
    AddInstance("USBPRINT\\MODELB\\1", "Vantrel Model A");
    AddInstance("USBPRINT\\MODELB\\2", "Vantrel Model B");
    AddInstance("LPTENUM\\MODELA\\1", "Vantrel Model A");
    const std::string kept = std::string(kEnum) + "USBPRINT\\MODELB\\2";
    const std::string keptList = AccessOf(kept);

    PnpKiller::RemoveUsbPrintDevices("Vantrel Model A");
    EXPECT_FALSE(Exists("USBPRINT\\MODELA"));
    EXPECT_FALSE(Exists("USBPRINT\\MODELB\\1"));
    EXPECT_TRUE(Exists("USBPRINT\\MODELB\\2"));
    EXPECT_EQ(AccessOf(kept), keptList);
    // With an instance left, the device key is never prepared for deletion, so its list still
    // equals that of the tree above it.
    EXPECT_EQ(AccessOf(std::string(kEnum) + "USBPRINT\\MODELB"),
              AccessOf(std::string(kEnum) + "USBPRINT"));
    EXPECT_TRUE(Exists("LPTENUM\\MODELA\\1"));

    PnpKiller::RemoveLptEnumDevices("Vantrel Model A");
    EXPECT_FALSE(Exists("LPTENUM\\MODELA"));
}

TEST_F(PnpKillerTest, ARefusedDeletionGivesTheInstanceItsListBack) {
    AddInstance("USBPRINT\\MODELA\\1", "Vantrel Model A");
    const std::string instance = std::string(kEnum) + "USBPRINT\\MODELA\\1";
    {
        platform::SystemRegistryScope system;
        // The length 7 includes the terminating null of "USB001".
        registrytest::SetValue(instance + "\\Device Parameters", "Port", platform::kRegSz,
                               std::string("USB001", 7));
    }
    // This list on the sub-key makes the deletion fail, and while the sub-key stays, so does the
    // instance above it.
    SetAccess(instance + "\\Device Parameters", "D:(A;;0x20019;;;S-1-5-32-544)");
    const std::string before = AccessOf(instance);

    PnpKiller::RemoveUsbPrintDevices("Vantrel Model A");
    EXPECT_TRUE(Exists("USBPRINT\\MODELA\\1"));
    EXPECT_EQ(AccessOf(instance), before);
}

TEST_F(PnpKillerTest, NothingIsRemovedOnNt4OrForAnEmptyDescription) {
    // This instance would match the empty search text if empty descriptions were not turned away.
    AddInstance("USBPRINT\\MODELA\\1", "");
    AddInstance("USBPRINT\\MODELB\\1", "Vantrel Model A");
    PnpKiller::RemoveUsbPrintDevices("");
    EXPECT_TRUE(Exists("USBPRINT\\MODELA\\1"));
    // The description matches here, so only the Windows version keeps the instance in place.
    UseWindows(machinetest::kNT4);
    PnpKiller::RemoveUsbPrintDevices("Vantrel Model A");
    EXPECT_TRUE(Exists("USBPRINT\\MODELB\\1"));
}

}  // namespace

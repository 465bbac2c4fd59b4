// PnpKiller: removes the Plug-and-Play enumeration entries that Windows made for printers of a
// driver, so that the device is detected afresh when it is plugged in again.
//
// The USB printing tree ("Usbprint") and the parallel-port tree ("Lptenum") under the registry's
// Enum key are walked: each sub-key of a tree is a device, each sub-key of a device an instance
// with the value "DeviceDesc". An instance whose description equals the driver name (white space
// around it and letter case ignored) is deleted, and then its device key with its parents while
// they hold nothing. Windows protects these keys against deletion: only the keys being deleted
// get the list of RegistryPermissions first, and a key that is still there afterwards gets its
// own list back. Windows NT 4.0 is not searched.
//
// Runs on the calling thread, on the local machine.
#pragma once

#include "core/CStdStr.h"
#include "core/RegistryEnumerator.h"

class PnpKiller : public RegistryEnumerator {
  public:
    // depth 1 walks device keys, 2 the instance keys of one device.
    PnpKiller(const CStdStr& description, int depth);

    // Remove the matching instances of the USB printing tree, and of the parallel-port tree.
    static void RemoveUsbPrintDevices(const CStdStr& description);
    static void RemoveLptEnumDevices(const CStdStr& description);

    // Descends into a device, or deletes a matching instance; false only for an empty description.
    bool OnKey(const CStdStr& subKeyName) override;

  private:
    static void removeDevices(const char* tree, const CStdStr& description);
    // Deletes the instance key; false (its list given back) when it is still there.
    bool deleteInstance(const CStdStr& instancePath);
    // Deletes the device key when the instance was its last, and its emptied parents.
    void deleteDeviceIfEmpty();

    int depth_ = 1;
    CStdStr description_;
};

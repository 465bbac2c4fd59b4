// DriverOwnership: whether an installed printer driver belongs to this product, read from the
// places that remember the product's drivers.
//
// - The uninstall log keeps two pseudo-components, "DriverList" and "DriverListNew", whose special
//   sections hold one value per driver (its name) with a count (IsDriverListed).
// - The installed product's DriverUnst.ini, in "Install\Config" under the CD root (SystemPath code
//   0), lists the product's models with their drivers and network support levels (IsProductDriver).
// - The maker's OEM INF files that Windows copied into its INF folder ("oem*.inf") list the
//   drivers of their models (IsOemInfDriver). An INF is the maker's when "QK_DRV_DEFAULT" has a
//   "QK_DRV_TYPE" and the provider's name (Version "Provider", through "Strings") contains the
//   text of "%OEM%" ignoring case. The drivers found are kept for the library's life; a scan that
//   finds none runs again on the next question.
//
// The NWLevel filter (a level and a set flag) narrows IsProductDriver and IsOemInfDriver to the
// drivers of one driver group (the OEM drivers are kept with their levels, unfiltered, and the
// filter of the moment of each question applies; a model without its install section passes only
// while no filter is set): a driver passes when its level equals the filter's, or when
// its level is 0 and the filter's is -1. It stays as it was left until the next Set or Clear.
//
// The process-wide state is used on the engine caller's thread only and has no lock.
#pragma once

#include "core/CStdStr.h"
#include "core/IniFile.h"

class UninstallLog;

class DriverOwnership {
  public:
    DriverOwnership() = delete;

    // Mode 0: "DriverList", 1: "DriverListNew", -1: either counts the driver above 0 (a value
    // that is no number counts as 0); any other mode is false.
    static bool IsDriverListed(const CStdStr& driverName, UninstallLog& log, int mode);

    static void SetNWLevelFilter(int level);
    static void ClearNWLevelFilter();

    // The driver is in the installed product's DriverUnst.ini (read afresh), and passes the filter
    // with the level that list gives it (-1 when none).
    static bool IsProductDriver(const CStdStr& driverName);
    // The driver (case counts) is listed by one of the maker's OEM INF files.
    static bool IsOemInfDriver(const CStdStr& driverName);

    // The models section that a value of an INF's "Manufacturer" section names for the running
    // system: the base name, with the last of its decorations that the system's decorations
    // ("NT<arch>.<major>.<minor>", "NT<arch>.<major>", "NT<arch>", "NT.<major>.<minor>",
    // "NT.<major>", "NT") hold exactly.
    static CStdStr GetModelsSection(const CStdStr& manufacturerValue);

    // Empties the OEM driver list and clears the filter (tests).
    static void ResetForTests();

  private:
    static void scanOemInfs();
    static void collectOemModels(const IniFile& inf, const CStdStr& sectionName);
    static bool passesFilter(int level);
};

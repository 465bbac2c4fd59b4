// DriversIni: the reader of the driver list (Drivers.ini, DriverUnst.ini, or the same form built
// in memory from driver INF files).
//
// The list is an INI-form file. Section "Manufacturer" names the manufacturer sections (a missing
// section stands for the single manufacturer "Printer"); each manufacturer section lists model
// names as its values; each model has a section of its own name; section "Scanners" lists the
// models that are scanners. DriversIni parses nothing itself: it composes key names and applies
// three fall-back orders, with P the platform token of an OSInfo (GetPlatformKey) and L the
// language id text of the loaded message files (four hex digits, empty before a language loads):
// - A, a model value K: K.L.P, K.P, K.L, K; the first key present gives its value, even an empty
//   one (keys that need L are skipped while L is empty);
// - B, a stream value of stream S and key word K: S+K.P ("PCLINF.X64"), then S.K ("PCL.INF");
// - C, a driver name of stream S on the local machine: S+"Name."+P, then S+"Name".
//
// Most operations are static and read one process-wide list, the global driver list, which the
// product's loader (InitDriversIni) fills at start-up. Operations that take an optional list read
// the global one when given null. A DriversIni object owns a private list read from a path of its
// own, with a driver-name cache of its own.
//
// The driver-name cache (IsOurDriver) holds every driver name and former driver name of a list.
// It is built on first use and dropped whenever its list is read again, so it always answers for
// the list as loaded; for the global list that covers Initialize, ClearGlobalList and
// OnGlobalListChanged.
//
// Everything runs on the thread of the engine call; nothing is locked. Lookups write no log line.
#pragma once

#include <memory>
#include <vector>

#include "core/CStdStr.h"
#include "core/CStdStringList.h"
#include "core/IniFile.h"
#include "core/IniSection.h"
#include "core/OSInfo.h"

class DriversIni {
  public:
    // Creates an empty private list and cache and reads path into the list; a file that cannot be
    // read leaves the object usable with an empty list (the failure is logged by Initialize).
    explicit DriversIni(const CStdStr& path);
    ~DriversIni();
    DriversIni(const DriversIni&) = delete;
    DriversIni& operator=(const DriversIni&) = delete;

    // Initialize of path into this object's list; drops this object's driver-name cache.
    bool Initialize(const CStdStr& path);
    // IsOurDriver on this object's list and cache.
    bool IsOurDriver(const CStdStr& driverName) const;
    // GetNWLevel on this object's list.
    int GetNWLevel(const CStdStr& driverName) const;

    // Reads the file at path into list (null: the global list), merging with what the list holds,
    // and makes path the list's file name. A file that cannot be read logs
    // "DriversIni::Initialize: could not read file <path>" and gives false, the list unchanged.
    // A successful read into the global list drops the global driver-name cache.
    static bool Initialize(const CStdStr& path, IniFile* list);

    // The platform token of an OSInfo: "95", "NT", "V64", "X64", "V32" or "2K".
    static CStdStr GetPlatformKey(const OSInfo& os);

    // Empties manufacturers, then appends the values of "Manufacturer" in order (empty values
    // included); "Printer" alone when that section is missing.
    static void GetManufacturers(std::vector<CStdStr>& manufacturers,
                                 const IniFile* list = nullptr);
    // Empties models, then appends every value of each manufacturer section that exists and whose
    // name equals filter ignoring case (an empty filter takes every manufacturer).
    static void GetModels(std::vector<CStdStr>& models, const CStdStr& filter,
                          const IniFile* list = nullptr);
    // The model's value of key by fall-back A for the local machine; empty when the model section
    // or every key is missing.
    static CStdStr GetValue(const CStdStr& model, const CStdStr& key,
                            const IniFile* list = nullptr);
    // "DefaultDriver" of the model (global list).
    static CStdStr GetDefaultStream(const CStdStr& model);
    // False when S+".NOT.Supported" by fall-back A for os reads as the decimal number 1; true
    // otherwise, also when the model or the key is missing (global list).
    static bool IsStreamSupported(const CStdStr& model, const CStdStr& stream, const OSInfo& os);
    // Empties streams; false when the model section or its "Streams" is missing. Otherwise
    // appends each stream of "Streams" (split at commas, blanks around a name dropped, empty
    // names skipped) that IsStreamSupported for os, and gives true (global list).
    static bool GetStreams(const CStdStr& model, std::vector<CStdStr>& streams, const OSInfo& os);
    // GetStreams for the running system.
    static bool GetStreamsForCurrentOS(const CStdStr& model, std::vector<CStdStr>& streams);
    // The driver name of the stream by fall-back C (an empty stream means the default stream).
    // With a model section: out is written (empty when no key is present) and the result is
    // whether it is not empty. Without one: false, out untouched. Stream support is not consulted
    // (global list).
    static bool GetDriverName(const CStdStr& model, const CStdStr& stream, CStdStr& out);
    // "OldName." + S + "Name." + P of the local machine in a model section; empty when missing.
    static CStdStr GetOldDriverName(const IniSection& modelSection, const CStdStr& stream);
    // The stream's value of keyWord by fall-back B with the token of os (an empty stream means
    // the default stream). False, out untouched, when the stream is not supported or the model
    // section is missing; otherwise out is written and the result is whether it is not empty
    // (global list).
    static bool GetStreamValue(const CStdStr& model, const CStdStr& stream, CStdStr& out,
                               const OSInfo& os, const CStdStr& keyWord);
    // GetStreamValue with the key word "INF" for the local machine.
    static bool GetInfName(const CStdStr& model, const CStdStr& stream, CStdStr& out);
    // True when a value of "Scanners", trimmed, equals the model ignoring case (global list).
    static bool IsScanner(const CStdStr& model);
    // Whether the driver name (ignoring case) is a driver name or former driver name of a stream
    // of some model of list. The cache (null: the global cache) is built while it is empty.
    static bool IsOurDriver(const CStdStr& driverName, const IniFile* list, CStdStringList* cache);
    // "NWLevel" of the first model whose name, or one of whose streams' driver names or former
    // driver names, equals the driver name ignoring case; -1 when no model matches or the value
    // is empty.
    static int GetNWLevel(const CStdStr& driverName, const IniFile* list);
    // True when some model has a stream whose driver name or former driver name equals the
    // driver name and whose "INF" value (local machine) is not empty. The INF value is read from
    // the same list.
    static bool HasDriverInf(const CStdStr& driverName, const IniFile* list = nullptr);

    // The global driver list, alive for the life of the library.
    static IniFile& GetGlobalList();
    // Empties the global list and drops the global driver-name cache.
    static void ClearGlobalList();
    // Drops the global driver-name cache; for code that fills the global list by other means than
    // Initialize (the driver catalogue).
    static void OnGlobalListChanged();
    // Returns the global list and cache to their state at load.
    static void ResetForTests();

  private:
    std::unique_ptr<IniFile> list_;
    std::unique_ptr<CStdStringList> cache_;
};

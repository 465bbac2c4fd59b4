// DriverInfCatalog: builds a driver list in the Drivers.ini form, in memory, from printer-driver
// INF files.
//
// Only INF files that carry the driver custom keys contribute: "QK_DRV_OS" (and for a merged INF
// "QK_DRV_MERGED_OS") of [Version] gives the platform token ("2K", "NT", "95", "X64", "V64",
// "V32"); each model line of a manufacturer's models section names an install section whose
// "QK_DRV_INFO" names the info section with "QK_DRV_TYPE" (the stream), "QK_DRV_TYPE_DISPLAYSTR",
// "QK_DRV_DEFAULT[.XXXX]" and "QK_DRV_INSTALL[.XXXX]". INF files are read in INF syntax and their
// [Strings] are not applied. Models met in several INF files (one per stream or platform) merge
// into one record; a model's name is its driver name cut before the first " <stream word>".
//
// A build reads every INF of its list into records, reads the named driver-list file (if any) into
// the list, refreshes that file's INF references against the INF files found, and files every
// record: new manufacturers as "NewM%d" in [manufacturer], new models as "NewPrinter%d" (the
// record's position in the build), each model section replaced by the record's. Nothing is written
// to disk and nothing is logged. Runs on the caller's thread; the stream-word list is process-wide.
#pragma once

#include <vector>

#include "core/CStdStr.h"
#include "core/IniFile.h"
#include "core/PathObject.h"
#include "core/SortedList.h"
#include "printing/DriverModelRecord.h"

// White space removed at both ends, then one pair of enclosing double quotes (the inner text is
// not trimmed again).
void TrimAndUnquote(CStdStr& text);

namespace DriverInfCatalog {

using InfList = std::vector<PathObject>;

// The build over the INF list (see above); listPath empty or unreadable reads nothing.
void Build(const InfList& infs, const CStdStr& listPath, IniFile& list);
// Collects the "*.inf" files of each folder in list order (no sub-folders), then Build.
void BuildFromFolders(const SortedList<PathObject>& folders, const CStdStr& listPath,
                      IniFile& list);
// Collects the folder's INF files with its sub-folders' first, then Build.
void BuildFromFolder(const PathObject& folder, const CStdStr& listPath, IniFile& list);
// Appends every "*.inf" file of the folder (the directory part of folder) in the order found.
void CollectInfFiles(const PathObject& folder, InfList& infs);
// Each sub-folder's files (recursively, in the order found), then the folder's own.
void CollectInfFilesRecursive(const PathObject& folder, InfList& infs);

// Reads one INF file and adds or merges its models into records; an unusable INF adds nothing.
void ReadInf(const PathObject& inf, ModelRecordList& records);
// What one model line of one INF says about one stream: infoSection is the model's info section.
void AddEmulation(DriverModelRecord& record, IniSection& infoSection, const CStdStr& driverName,
                  const CStdStr& hardwareId, const PathObject& inf, const CStdStr& os);
// The driver name cut before the first " <stream word>" found after its start, trimmed.
CStdStr ModelNameFromDriverName(const CStdStr& driverName);
// The word at the shared position, advancing it; false with the last word (the position then
// starts again), and false with an empty word when the list is empty.
bool NextStreamWord(CStdStr& word);
// Loads the stream words from "Streams" of [GENERAL] of "..\config\product.ini" (relative to the
// current folder), else "PS", "PCL", "XL", "GDI"; the position goes to the first word.
void LoadStreamWords();

// Files one record: manufacturer entry, model entry "NewPrinter<position>", model section.
void AddModel(IniFile& list, const DriverModelRecord& record, int position, int& counter);
// Refreshes the INF references of every model the list names against the INF files found.
void RefreshModels(IniFile& list, const InfList& infs);
void RefreshModelSection(IniSection& section, const InfList& infs);
// The INF of that file name to use for the platform token: one under the language's mark first,
// then one under the platform's folder word, else the first; false when the list has none.
bool FindInf(const InfList& infs, const CStdStr& fileName, const CStdStr& os, PathObject& found);
// Sets <stream>InfPath.<os> of the section to the path unless its value holds the language mark.
void SetSectionInfPath(IniSection& section, const PathObject& inf, const CStdStr& stream,
                       const CStdStr& os);

// Registers BuildFromFolders as the driver-list builder of the product loader (InitDriversIni).
void Register();

}  // namespace DriverInfCatalog

// Equality of the actions of every keyword, as the component factory makes them from lines: two
// lines that do the same work on the machine are equal, so duplicate removal across components
// runs one of them; any other two both run.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "actions/Action.h"
#include "actions/ActionSet.h"
#include "actions/testsupport/PrintActionTestSupport.h"
#include "printing/CustomFactory.h"

namespace {

// A field number that stands for the keyword itself.
constexpr int kKeyword = -1;

// The line of the keyword with field `field` (or the keyword) set to `value`, and whether that
// second line is merged into the first: equal both ways, so that duplicate removal drops it.
struct FieldCase {
    // Given to the factory for the first line, and for the second one too unless field is
    // kKeyword.
    const char* keyword;
    // The fields without the keyword. The test changes a copy, so that each case starts from the
    // unchanged base line.
    std::vector<CStdStr> line;
    // Zero-based index into line, or kKeyword. For many keywords field 0 is the operation word,
    // but for RegisterFont, RunProgram and others it is already a path.
    int field;
    // Replaces the whole field, or the keyword. It may be the same text as before, as in some
    // Monitor and Wait rows, which ask whether an exact copy is merged.
    const char* value;
    // One expectation for three checks: IsEqual in each direction and the outcome of
    // RemoveDuplicates.
    bool merged;
};

// The base in which every field counts. Source and folder merge when only their case differs,
// while a word in any of the last three fields, such as TRUE in field 3, keeps both lines.
const std::vector<CStdStr> kCopy = {"COPY", "C:\\pkg\\a.dll", "C:\\dst\\", "", "", ""};
// The same fields as kCopy under another operation, to show that the operation decides which
// fields count: a different folder in field 2, or a flag in field 3 or 5, leaves a delete the same
// work.
const std::vector<CStdStr> kFileDelete = {"DELETE", "C:\\pkg\\a.dll", "C:\\dst\\", "", "", ""};
// Stands between the two above: the flags in fields 3 and 5, which tell two COPY lines apart, make
// no difference to a delayed copy.
const std::vector<CStdStr> kDelayedCopy = {
    "DELAYEDCOPY", "C:\\pkg\\a.dll", "C:\\dst\\", "", "", ""};
// The delimiter in field 6 and SP_APPEND_NOT_CREATE in field 7 matter to an append alone, so
// changing them here still merges. SP_PERMIT does change an ADD. The data is compared with its
// case, so x and X are two different values.
const std::vector<CStdStr> kRegAdd = {"ADD", "HKLM", "Software\\Example", "v", "STR", "x", ";", ""};
// Number data is compared by its value and not as text: 1 and 01 merge, 1 and 2 do not. An empty
// type in field 4 gives the same action as DWORD.
const std::vector<CStdStr> kRegDword = {"ADD", "HKLM", "Software\\Example", "n", "DWORD", "1"};
// The counterpart of kRegAdd for the fields an ADD ignores: here another delimiter, or
// SP_APPEND_NOT_CREATE, changes the result in the registry and keeps both lines.
const std::vector<CStdStr> kRegAppend = {
    "APPEND", "HKLM", "Software\\Example", "Path", "STRX", ";C:\\bin", ";", ""};
// A delete is known by root, key and value name. Type and data are filled in only to show that
// they are ignored: STRX for STR, or y for x, still merges.
const std::vector<CStdStr> kRegDelete = {"DELETE", "HKLM", "Software\\Example", "v", "STR", "x"};
// Goes one step further than a delete: even the value name in field 3 is ignored, so v and w
// merge, and only another key makes a second line run.
const std::vector<CStdStr> kRegWipe = {"WIPEOUT", "HKLM", "Software\\Example", "v"};
// The name and the scope word ignore case, the text does not. The delimiter in field 4 counts,
// since it becomes part of what an append works with.
const std::vector<CStdStr> kEnvAppend = {"APPEND", "Path", ";C:\\bin", "AllUsers", ";"};
// An update ignores the delimiter, so a comma for the semicolon merges, but its text still counts
// with its case: C:\tool and c:\TOOL stay two lines.
const std::vector<CStdStr> kEnvUpdate = {"UPDATE", "Tool", "C:\\tool", "CurrentUser", ";"};
// The text in field 2 plays no part in clearing a variable, so another path there merges. The
// scope still counts, because the variable of all users is not that of the current one.
const std::vector<CStdStr> kEnvClear = {"CLEAR", "Tool", "C:\\tool", "CurrentUser"};
// Both fields are paths and there is no operation word, so a difference in case merges in either
// field and any other difference does not.
const std::vector<CStdStr> kFont = {"C:\\pkg\\ex.ttf", "C:\\Windows\\Fonts\\"};
// File, section and key ignore case, the value does not: v1 and V1 are both appended. The
// delimiter counts, as the semicolon against the comma shows.
const std::vector<CStdStr> kIniAppend = {"APPEND", "C:\\app\\app.ini", "Section", "Key", "v1", ";"};
// The same line as an update, for which the delimiter has no effect and a comma merges.
const std::vector<CStdStr> kIniUpdate = {"UPDATE", "C:\\app\\app.ini", "Section", "Key", "v1", ";"};
// Has a comma of its own so that the empty delimiter can be tried against it: the two merge, so an
// append without a delimiter works as one with a comma.
const std::vector<CStdStr> kIniComma = {"APPEND", "C:\\app\\app.ini", "Section", "Key", "v1", ","};
// Appended text is written as it stands, so its case counts, and so does the word FALSE in field
// 3.
const std::vector<CStdStr> kTextAppend = {"APPEND", "C:\\data\\notes.txt", "Hello", ""};
// Deleting finds its text without regard to case, so Hello and HELLO remove the same thing and
// merge. Field 3, which tells two appends apart, is ignored here.
const std::vector<CStdStr> kTextDelete = {"DELETE", "C:\\data\\notes.txt", "Hello", ""};
// Both texts count with their case, the one looked for as well as the one put in its place; this
// is where a replace differs from a delete.
const std::vector<CStdStr> kTextReplace = {"REPLACE", "C:\\data\\notes.txt", "a", "b"};
// The three operation words EXTRACT, LIST and EXTRACTANDLIST give different actions even for the
// same archive and folder.
const std::vector<CStdStr> kUnzip = {"EXTRACT", "C:\\pkg\\a.zip", "C:\\dst\\"};
// Every field counts when a shortcut is made. The folder, the paths and the name ignore case,
// while the arguments and the description keep it: /x and /X are two different shortcuts.
const std::vector<CStdStr> kLinkAdd = {"ADD",  "STARTMENU\\Tools",  "AllUsers", "C:\\app\\tool.exe",
                                       "Tool", "C:\\app\\tool.ico", "/x",       "Runs the tool"};
// For a delete, field 1 holds the folder and the shortcut's name together. Target, name, icon,
// arguments and description in fields 3 to 7 are then ignored, so a line that differs in them
// alone merges.
const std::vector<CStdStr> kLinkDelete = {
    "DELETE", "STARTMENU\\Tools\\Tool", "AllUsers", "C:\\app\\tool.exe",
    "Tool",   "C:\\app\\tool.ico",      "/x",       "Runs the tool"};
// Covers the SENDTO folder by itself, where AllUsers and ForceAllUsers must remain two different
// scopes.
const std::vector<CStdStr> kSendTo = {"ADD", "SENDTO", "AllUsers", "C:\\app\\tool.exe", "Tool"};
// For this port type the host in field 4, the community in field 6 and the number in field 7
// count. The community keeps its case, the host does not. Fields 3 and 5 are ignored.
const std::vector<CStdStr> kPortTcp = {
    "Create", "IP_1", "Standard TCP/IP Port", "spare", "host1", "0", "community", "9100"};
// The same field values with another port type: host, community and number no longer count, so
// lines that differ only in them merge.
const std::vector<CStdStr> kPortLocal = {"Create", "LPT9:", "Local Port", "spare",
                                         "host1",  "0",     "community",  "9100"};
// A delete needs to know which port is meant and no more, so another host or another number still
// merges.
const std::vector<CStdStr> kPortDelete = {
    "Delete", "IP_1", "Standard TCP/IP Port", "spare", "host1", "0", "community", "9100"};
// The reverse of kPortTcp in two fields: field 5 counts here, and the host in field 4 does not.
const std::vector<CStdStr> kPortAddPort = {
    "CreateWithAddPort", "P1", "Some Monitor", "spare", "host1", "0", "community", "9100"};
const std::vector<CStdStr> kMonitor = {"Create", "Mon", "mon.dll", "Windows x64"};
// The mask in field 2 merges whether its hex digits are upper or lower case. The dependencies are
// separated by a bar and ignore case, but a shorter list is a different service: dep1 alone does
// not equal dep1|dep2.
const std::vector<CStdStr> kServiceCreate = {"Create", "Svc",         "0xF01FF", "0x10",
                                             "0x2",    "C:\\svc.exe", "Desc",    "dep1|dep2"};
// FALSE in field 2 and an empty field are not the same to a start, so both lines run. The x after
// it is a spare field that is ignored.
const std::vector<CStdStr> kServiceStart = {"Start", "Svc", "FALSE", "x"};
// Here the spare text already stands in field 2, the place that counts for Start and Recycle; for
// a stop it changes nothing.
const std::vector<CStdStr> kServiceStop = {"Stop", "Svc", "x"};
// The number in field 2 belongs to the work: 100 and 200 give two lines that both run.
const std::vector<CStdStr> kServiceRecycle = {"Recycle", "Svc", "100"};
// The description is text that is stored for people to read, so Desc and desc are two different
// results.
const std::vector<CStdStr> kServiceDescribe = {"SetDescription", "Svc", "Desc"};
const std::vector<CStdStr> kWait = {"SERVICE", "Spooler"};
const std::vector<CStdStr> kBroadcast = {"Broadcast", "ShutdownApps"};
// The name merges without regard to case, yet the same name with 20 for 10 in field 2 is a
// different action.
const std::vector<CStdStr> kMutex = {"Create", "VntInstall", "10"};
// Title and text are shown or logged as written, so a change of case in either keeps both lines;
// only the operation word ignores case.
const std::vector<CStdStr> kPostMessage = {"LOG", "Title", "Some text"};
const std::vector<CStdStr> kBidi = {"C:\\bidi\\bce.dll"};
// Field 1 can also hold the word DriverCab in place of a path, which must not equal a line that
// names a cabinet file. The two empty fields at the end are there to be filled with KeepExisting
// and NotLogIt, and each of these makes a different action.
const std::vector<CStdStr> kCab = {"Expand", "C:\\cabs\\driver.cab", "unidrv.dll", "C:\\dest\\", "",
                                   ""};
// An empty field 3 means the same as the folder of the INF file itself: C:\drv\scan.inf lies in
// C:\drv, so c:\DRV merges and C:\media does not. Field 1 counts, field 2 is ignored.
const std::vector<CStdStr> kCopyInf = {"C:\\drv\\scan.inf", "0", "0", ""};
const std::vector<CStdStr> kScan = {"UNINSTALL"};
const std::vector<CStdStr> kMsi = {"C:\\pkg\\instmsi.exe", "C:\\pkg\\driver.msi"};
// A restart has nothing to tell two lines apart, so whatever stands in the field merges.
const std::vector<CStdStr> kReboot = {""};
// The number in field 2 is ignored, so 5 and 9 merge, while the arguments keep their case. With
// TRUE in field 1, the keyword RunProgramAsUser makes a different action.
const std::vector<CStdStr> kRunWait = {"C:\\tools\\setup.exe", "TRUE", "5", "/q"};
// The counterpart for the keyword: with RunLater in field 1, RunProgram and RunProgramAsUser do
// the same work and merge.
const std::vector<CStdStr> kRunLater = {"C:\\tools\\setup.exe", "RunLater", "5", "/q"};
// The path ignores case, but the function name does not, because Windows looks up the exports of a
// library with their exact case. The argument is passed on as data and counts with its case too.
const std::vector<CStdStr> kRunLib = {"C:\\pkg\\lib.dll", "Run", "arg"};

// Paths and names differ in case only where the machine ignores it; data, arguments and texts
// that are written or shown differ in case too.
const FieldCase kFieldCases[] = {
    {"File", kCopy, 0, "copy", true},
    {"File", kCopy, 0, "DELAYEDCOPY", false},
    {"File", kCopy, 1, "c:\\PKG\\A.DLL", true},
    {"File", kCopy, 1, "C:\\pkg\\b.dll", false},
    {"File", kCopy, 2, "c:\\DST\\", true},
    {"File", kCopy, 2, "C:\\other\\", false},
    {"File", kCopy, 3, "TRUE", false},
    {"File", kCopy, 4, "NotLogIt", false},
    {"File", kCopy, 5, "FALSE", false},
    {"File", kFileDelete, 2, "C:\\other\\", true},
    {"File", kFileDelete, 3, "TRUE", true},
    {"File", kFileDelete, 5, "FALSE", true},
    {"File", kDelayedCopy, 3, "TRUE", true},
    {"File", kDelayedCopy, 5, "FALSE", true},

    {"RegistryEntry", kRegAdd, 0, "add", true},
    {"RegistryEntry", kRegAdd, 0, "APPEND", false},
    {"RegistryEntry", kRegAdd, 1, "hklm", true},
    {"RegistryEntry", kRegAdd, 1, "HKCU", false},
    {"RegistryEntry", kRegAdd, 2, "SOFTWARE\\EXAMPLE", true},
    {"RegistryEntry", kRegAdd, 2, "Software\\Other", false},
    {"RegistryEntry", kRegAdd, 3, "V", true},
    {"RegistryEntry", kRegAdd, 3, "w", false},
    {"RegistryEntry", kRegAdd, 4, "str", true},
    {"RegistryEntry", kRegAdd, 4, "STRX", false},
    {"RegistryEntry", kRegAdd, 5, "X", false},
    {"RegistryEntry", kRegAdd, 6, ",", true},
    {"RegistryEntry", kRegAdd, 7, "SP_PERMIT", false},
    {"RegistryEntry", kRegAdd, 7, "SP_APPEND_NOT_CREATE", true},
    {"RegistryEntry", kRegDword, 4, "", true},
    {"RegistryEntry", kRegDword, 5, "01", true},
    {"RegistryEntry", kRegDword, 5, "2", false},
    {"RegistryEntry", kRegAppend, 5, ";c:\\BIN", false},
    {"RegistryEntry", kRegAppend, 6, ",", false},
    {"RegistryEntry", kRegAppend, 7, "SP_APPEND_NOT_CREATE", false},
    {"RegistryEntry", kRegAppend, 7, "sp_permit", false},
    {"RegistryEntry", kRegDelete, 4, "STRX", true},
    {"RegistryEntry", kRegDelete, 5, "y", true},
    {"RegistryEntry", kRegDelete, 3, "w", false},
    {"RegistryEntry", kRegWipe, 3, "w", true},
    {"RegistryEntry", kRegWipe, 2, "Software\\Other", false},

    {"EnvVariable", kEnvAppend, 0, "append", true},
    {"EnvVariable", kEnvAppend, 0, "UPDATE", false},
    {"EnvVariable", kEnvAppend, 1, "PATH", true},
    {"EnvVariable", kEnvAppend, 1, "Other", false},
    {"EnvVariable", kEnvAppend, 2, ";c:\\BIN", false},
    {"EnvVariable", kEnvAppend, 3, "allusers", true},
    {"EnvVariable", kEnvAppend, 3, "CurrentUser", false},
    {"EnvVariable", kEnvAppend, 4, ",", false},
    {"EnvVariable", kEnvUpdate, 2, "c:\\TOOL", false},
    {"EnvVariable", kEnvUpdate, 4, ",", true},
    {"EnvVariable", kEnvClear, 2, "C:\\other", true},
    {"EnvVariable", kEnvClear, 3, "AllUsers", false},

    {"RegisterFont", kFont, 0, "c:\\PKG\\EX.TTF", true},
    {"RegisterFont", kFont, 0, "C:\\pkg\\other.ttf", false},
    {"RegisterFont", kFont, 1, "c:\\windows\\FONTS\\", true},
    {"RegisterFont", kFont, 1, "C:\\Elsewhere\\", false},

    {"IniFile", kIniAppend, 0, "append", true},
    {"IniFile", kIniAppend, 0, "UPDATE", false},
    {"IniFile", kIniAppend, 1, "c:\\APP\\APP.INI", true},
    {"IniFile", kIniAppend, 1, "C:\\app\\other.ini", false},
    {"IniFile", kIniAppend, 2, "SECTION", true},
    {"IniFile", kIniAppend, 2, "Other", false},
    {"IniFile", kIniAppend, 3, "KEY", true},
    {"IniFile", kIniAppend, 3, "Other", false},
    {"IniFile", kIniAppend, 4, "V1", false},
    {"IniFile", kIniAppend, 5, ",", false},
    {"IniFile", kIniComma, 5, "", true},
    {"IniFile", kIniUpdate, 5, ",", true},

    {"TextFile", kTextAppend, 0, "append", true},
    {"TextFile", kTextAppend, 0, "REPLACE", false},
    {"TextFile", kTextAppend, 1, "c:\\DATA\\NOTES.TXT", true},
    {"TextFile", kTextAppend, 1, "C:\\data\\other.txt", false},
    {"TextFile", kTextAppend, 2, "HELLO", false},
    {"TextFile", kTextAppend, 3, "FALSE", false},
    {"TextFile", kTextDelete, 2, "HELLO", true},
    {"TextFile", kTextDelete, 2, "Bye", false},
    {"TextFile", kTextDelete, 3, "FALSE", true},
    {"TextFile", kTextReplace, 2, "A", false},
    {"TextFile", kTextReplace, 3, "B", false},

    {"Unzip", kUnzip, 0, "extract", true},
    {"Unzip", kUnzip, 0, "LIST", false},
    {"Unzip", kUnzip, 0, "EXTRACTANDLIST", false},
    {"Unzip", kUnzip, 1, "c:\\PKG\\A.ZIP", true},
    {"Unzip", kUnzip, 1, "C:\\pkg\\b.zip", false},
    {"Unzip", kUnzip, 2, "c:\\DST\\", true},
    {"Unzip", kUnzip, 2, "C:\\other\\", false},

    {"Shortcut", kLinkAdd, 0, "add", true},
    {"Shortcut", kLinkAdd, 0, "DELETE", false},
    {"Shortcut", kLinkAdd, 1, "startmenu\\TOOLS", true},
    {"Shortcut", kLinkAdd, 1, "STARTMENU\\Other", false},
    {"Shortcut", kLinkAdd, 1, "DESKTOP\\Tools", false},
    {"Shortcut", kLinkAdd, 2, "allusers", true},
    {"Shortcut", kLinkAdd, 2, "CurrentUser", false},
    {"Shortcut", kLinkAdd, 3, "c:\\APP\\TOOL.EXE", true},
    {"Shortcut", kLinkAdd, 3, "C:\\app\\other.exe", false},
    {"Shortcut", kLinkAdd, 4, "TOOL", true},
    {"Shortcut", kLinkAdd, 4, "Other", false},
    {"Shortcut", kLinkAdd, 5, "c:\\APP\\TOOL.ICO", true},
    {"Shortcut", kLinkAdd, 5, "C:\\app\\other.ico", false},
    {"Shortcut", kLinkAdd, 6, "/X", false},
    {"Shortcut", kLinkAdd, 7, "runs the tool", false},
    {"Shortcut", kLinkDelete, 1, "STARTMENU\\Tools\\Other", false},
    {"Shortcut", kLinkDelete, 3, "C:\\app\\other.exe", true},
    {"Shortcut", kLinkDelete, 4, "Other", true},
    {"Shortcut", kLinkDelete, 5, "C:\\app\\other.ico", true},
    {"Shortcut", kLinkDelete, 6, "/y", true},
    {"Shortcut", kLinkDelete, 7, "Other text", true},
    {"Shortcut", kSendTo, 2, "ForceAllUsers", false},

    {"Port", kPortTcp, 0, "create", true},
    {"Port", kPortTcp, 0, "Delete", false},
    {"Port", kPortTcp, 1, "ip_1", true},
    {"Port", kPortTcp, 1, "IP_2", false},
    {"Port", kPortTcp, 2, "standard tcp/ip port", true},
    {"Port", kPortTcp, 2, "Local Port", false},
    {"Port", kPortTcp, 3, "other", true},
    {"Port", kPortTcp, 4, "HOST1", true},
    {"Port", kPortTcp, 4, "host2", false},
    {"Port", kPortTcp, 5, "1", true},
    {"Port", kPortTcp, 6, "COMMUNITY", false},
    {"Port", kPortTcp, 6, "", false},
    {"Port", kPortTcp, 7, "9101", false},
    {"Port", kPortLocal, 4, "host2", true},
    {"Port", kPortLocal, 6, "other", true},
    {"Port", kPortLocal, 7, "9101", true},
    {"Port", kPortDelete, 4, "host2", true},
    {"Port", kPortDelete, 7, "9101", true},
    {"Port", kPortAddPort, 5, "1", false},
    {"Port", kPortAddPort, 4, "host2", true},

    // Every Monitor, Wait and MsiPackage line runs, even one exactly like another.
    {"Monitor", kMonitor, 0, "Create", false},
    {"Monitor", kMonitor, 1, "Mon", false},
    {"Monitor", kMonitor, 2, "other.dll", false},
    {"Monitor", kMonitor, 3, "Windows x64", false},
    {"Wait", kWait, 0, "SERVICE", false},
    {"Wait", kWait, 1, "Other", false},
    {"MsiPackage", kMsi, 0, "C:\\pkg\\instmsi.exe", false},
    {"MsiPackage", kMsi, 1, "C:\\pkg\\other.msi", false},

    {"Service", kServiceCreate, 0, "create", true},
    {"Service", kServiceCreate, 1, "SVC", true},
    {"Service", kServiceCreate, 1, "Other", false},
    {"Service", kServiceCreate, 2, "0xf01ff", true},
    {"Service", kServiceCreate, 2, "0x1", false},
    {"Service", kServiceCreate, 3, "0x20", false},
    {"Service", kServiceCreate, 4, "0x3", false},
    {"Service", kServiceCreate, 5, "c:\\SVC.EXE", true},
    {"Service", kServiceCreate, 5, "C:\\other.exe", false},
    {"Service", kServiceCreate, 6, "desc", false},
    {"Service", kServiceCreate, 7, "DEP1|DEP2", true},
    {"Service", kServiceCreate, 7, "dep1", false},
    {"Service", kServiceStart, 0, "Stop", false},
    {"Service", kServiceStart, 2, "", false},
    {"Service", kServiceStart, 3, "y", true},
    {"Service", kServiceStop, 2, "y", true},
    {"Service", kServiceRecycle, 2, "200", false},
    {"Service", kServiceDescribe, 2, "desc", false},

    {"WindowsMessage", kBroadcast, 0, "broadcast", true},
    {"WindowsMessage", kBroadcast, 1, "SHUTDOWNAPPS", true},
    {"WindowsMessage", kBroadcast, 1, "Other", false},
    {"Mutex", kMutex, 0, "CREATE", true},
    {"Mutex", kMutex, 1, "vntinstall", true},
    {"Mutex", kMutex, 1, "Other", false},
    {"Mutex", kMutex, 2, "20", false},
    {"PostMessage", kPostMessage, 0, "log", true},
    {"PostMessage", kPostMessage, 0, "DISPLAY", false},
    {"PostMessage", kPostMessage, 1, "TITLE", false},
    {"PostMessage", kPostMessage, 2, "Some Text", false},
    {"BidiUnst", kBidi, 0, "c:\\BIDI\\BCE.DLL", true},
    {"BidiUnst", kBidi, 0, "C:\\other\\bce.dll", false},

    {"CabFile", kCab, 0, "expand", true},
    {"CabFile", kCab, 0, "Extract", false},
    {"CabFile", kCab, 1, "c:\\CABS\\DRIVER.CAB", true},
    {"CabFile", kCab, 1, "C:\\cabs\\other.cab", false},
    {"CabFile", kCab, 1, "DriverCab", false},
    {"CabFile", kCab, 2, "UNIDRV.DLL", true},
    {"CabFile", kCab, 2, "other.dll", false},
    {"CabFile", kCab, 3, "c:\\DEST\\", true},
    {"CabFile", kCab, 3, "C:\\other\\", false},
    {"CabFile", kCab, 4, "KeepExisting", false},
    {"CabFile", kCab, 5, "NotLogIt", false},
    {"CopyInf", kCopyInf, 0, "c:\\DRV\\SCAN.INF", true},
    {"CopyInf", kCopyInf, 0, "C:\\drv\\other.inf", false},
    {"CopyInf", kCopyInf, 1, "1", false},
    {"CopyInf", kCopyInf, 2, "1", true},
    {"CopyInf", kCopyInf, 3, "c:\\DRV", true},
    {"CopyInf", kCopyInf, 3, "C:\\media", false},
    {"Scan", kScan, 0, "uninstall", true},
    {"Scan", kScan, 0, "INSTALL", false},
    {"Reboot", kReboot, 0, "anything", true},

    {"RunProgram", kRunWait, 0, "c:\\TOOLS\\SETUP.EXE", true},
    {"RunProgram", kRunWait, 0, "C:\\tools\\other.exe", false},
    {"RunProgram", kRunWait, 1, "true", true},
    {"RunProgram", kRunWait, 1, "FALSE", false},
    {"RunProgram", kRunWait, 2, "9", true},
    {"RunProgram", kRunWait, 3, "/Q", false},
    {"RunProgram", kRunWait, kKeyword, "RunProgramAsUser", false},
    {"RunProgram", kRunLater, kKeyword, "RunProgramAsUser", true},
    {"RunLibFunction", kRunLib, 0, "c:\\PKG\\LIB.DLL", true},
    {"RunLibFunction", kRunLib, 0, "C:\\pkg\\other.dll", false},
    {"RunLibFunction", kRunLib, 1, "run", false},
    {"RunLibFunction", kRunLib, 2, "ARG", false},
};

// Adds the making of actions from a keyword and its fields to the print-action fixture, so that
// the tests compare what the factory really builds and not objects put together by hand.
class ActionEqualityTest : public printactiontest::PrintActionTest {
  protected:
    // The factory lives only for this call, while the action is compared and performed after it is
    // gone; an action must therefore not lean on its factory. The fields are taken by value, so
    // moving them leaves the caller's line whole.
    static std::unique_ptr<Action> Make(const char* keyword, std::vector<CStdStr> fields) {
        CustomFactory factory(nullptr);
        return factory.createAction(keyword, std::move(fields));
    }
};

// Runs each row twice over: once on the two actions directly, and once through RemoveDuplicates as
// two components would. The second part proves that IsEqual has the effect it is meant for, and
// that a line which is not merged survives.
TEST_F(ActionEqualityTest, LinesAreEqualExactlyWhenTheyDoTheSameWork) {
    for (const FieldCase& c : kFieldCases) {
        std::vector<CStdStr> changed = c.line;
        const char* keyword = c.keyword;
        // Must be tested before the field is used as an index: -1 converted to size_t is a huge
        // number, far outside the vector.
        if (c.field == kKeyword) {
            keyword = c.value;
        } else {
            // Lengthens a short line with empty fields up to the changed one and never shortens
            // it. For example, field 7 of a line with 6 fields would give 8 fields, and the
            // assignment below would stay inside the vector.
            changed.resize(std::max(changed.size(), static_cast<size_t>(c.field) + 1));
            changed[static_cast<size_t>(c.field)] = c.value;
        }
        const std::string label =
            std::string(c.keyword) + " field " + std::to_string(c.field) + " = " + c.value;
        std::unique_ptr<Action> first = Make(c.keyword, c.line);
        std::unique_ptr<Action> second = Make(keyword, changed);
        // Both pointers are followed below, so a keyword the factory does not make has to end the
        // test here.
        ASSERT_NE(first, nullptr) << label;
        ASSERT_NE(second, nullptr) << label;
        // Asked in both directions, because duplicate removal may meet the two lines in either
        // order. It has to come before the actions are moved into the sets, which leaves both
        // pointers null.
        EXPECT_EQ(first->IsEqual(*second), c.merged) << label;
        EXPECT_EQ(second->IsEqual(*first), c.merged) << label;

        // Two components, one line each: the second line is dropped only when merged.
        ActionSet firstSet;
        ActionSet secondSet;
        // Shared by the two calls below and fresh for every row, so that no action of an earlier
        // row can count as a duplicate.
        ActionSet seen;
        firstSet.Add(std::move(first));
        secondSet.Add(std::move(second));
        // The order matters: this call finds seen empty and keeps its line, and the next one
        // compares the second line with what this one has recorded.
        firstSet.RemoveDuplicates(seen, "First");
        secondSet.RemoveDuplicates(seen, "Second");
        EXPECT_EQ(firstSet.GetCount(), 1) << label;
        EXPECT_EQ(secondSet.GetCount(), c.merged ? 0 : 1) << label;
        // Only lines that are kept are recorded, so seen holds 1 action when the second was merged
        // and 2 when both stay.
        EXPECT_EQ(seen.GetCount(), c.merged ? 1 : 2) << label;
    }
}

// Puts one line of every listed keyword against all the others. An IsEqual that compared fields
// without first checking the class of the other action would be caught here.
TEST_F(ActionEqualityTest, ActionsOfDifferentClassesAreNeverEqual) {
    const struct {
        const char* keyword;
        // A reference is enough, since the lines it is bound to are constants of the namespace and
        // outlive the test.
        const std::vector<CStdStr>& line;
    } lines[] = {
        {"File", kCopy},
        {"RegistryEntry", kRegAdd},
        {"EnvVariable", kEnvUpdate},
        {"RegisterFont", kFont},
        {"IniFile", kIniUpdate},
        {"TextFile", kTextAppend},
        {"Unzip", kUnzip},
        {"Shortcut", kLinkAdd},
        {"Port", kPortTcp},
        {"Monitor", kMonitor},
        {"Service", kServiceStop},
        {"Wait", kWait},
        {"MsiPackage", kMsi},
        {"WindowsMessage", kBroadcast},
        {"Mutex", kMutex},
        {"PostMessage", kPostMessage},
        {"BidiUnst", kBidi},
        {"CabFile", kCab},
        {"CopyInf", kCopyInf},
        {"Scan", kScan},
        {"Reboot", kReboot},
        {"RunProgram", kRunWait},
        {"RunLibFunction", kRunLib},
    };
    // Filled in the order of lines, so that one index serves both and the failure text below names
    // the right pair.
    std::vector<std::unique_ptr<Action>> actions;
    for (const auto& line : lines) {
        actions.push_back(Make(line.keyword, line.line));
        ASSERT_NE(actions.back(), nullptr) << line.keyword;
    }
    // Both loops run over the whole list, so each pair is asked in both directions: 23 actions
    // give 23 * 22 = 506 comparisons.
    for (size_t i = 0; i < actions.size(); ++i) {
        for (size_t j = 0; j < actions.size(); ++j) {
            // An action is not compared with itself; the rule is about different classes only.
            if (i != j) {
                EXPECT_FALSE(actions[i]->IsEqual(*actions[j]))
                    << lines[i].keyword << " / " << lines[j].keyword;
            }
        }
    }
}

// An operation word that a class does not know is logged by its constructor, and the action does
// nothing but fail.
TEST_F(ActionEqualityTest, UnknownOperationWordsAreLoggedAndFail) {
    // Several of the wrong words are valid for another class, such as DELETE, which File knows and
    // IniFile does not, or REPLACE, which belongs to TextFile and not to RegistryEntry. This shows
    // that each class checks its own list. The expected text is the whole message; Port words its
    // message differently from the rest.
    const struct {
        const char* keyword;
        std::vector<CStdStr> line;
        const char* logged;
    } cases[] = {
        {"File",
         {"MOVE", "C:\\pkg\\a.dll", "C:\\dst\\"},
         "FileAction::ctor: Invalid operation: MOVE"},
        {"RegistryEntry",
         {"REPLACE", "HKLM", "Software\\Example", "v", "STR", "x"},
         "RegistryAction::ctor: Invalid operation: REPLACE"},
        {"EnvVariable",
         {"PREPEND", "Path", "C:\\bin", "AllUsers", ";"},
         "EnvVariableAction::ctor: Invalid operation: PREPEND"},
        {"IniFile",
         {"DELETE", "C:\\app\\app.ini", "Section", "Key", "v1"},
         "IniFileAction::ctor: Invalid operation: DELETE"},
        {"TextFile",
         {"INSERT", "C:\\data\\notes.txt", "Hello"},
         "TextFileAction::ctor: Invalid operation: INSERT"},
        {"Unzip",
         {"UNPACK", "C:\\pkg\\a.zip", "C:\\dst\\"},
         "UnzipAction::ctor: Invalid operation: UNPACK"},
        {"Shortcut",
         {"MOVE", "STARTMENU\\Tools", "AllUsers", "C:\\a.exe", "A"},
         "ShortcutAction::ctor: Invalid operation: MOVE"},
        {"Port", {"Make", "IP_1"}, "PortAction::ctor: Invalid action type: Make"},
        {"Monitor", {"Install", "Mon"}, "MonitorAction::ctor: Invalid operation: Install"},
        {"Service", {"Pause", "Svc"}, "ServiceAction::ctor: Invalid operation: Pause"},
        {"Wait", {"PROCESS", "x"}, "WaitAction::ctor: Invalid operation: PROCESS"},
        {"WindowsMessage", {"Send", "x"}, "WindowsMessageAction::ctor: Invalid operation: Send"},
        {"Mutex", {"Open", "x"}, "MutexAction::ctor: Invalid operation: Open"},
        {"PostMessage", {"SHOW", "t", "x"}, "PostMessageAction::ctor: Invalid operation: SHOW"},
        {"CabFile",
         {"Extract", "C:\\cabs\\driver.cab", "a.dll", "C:\\dst\\"},
         "CabFileAction::ctor: Invalid operation: Extract"},
        {"RunProgram", {"C:\\a.exe", "MAYBE"}, "RunProgramAction::ctor: Invalid operation: MAYBE"},
    };
    for (const auto& c : cases) {
        // Emptied before the action is made, because the message comes from the constructor;
        // clearing the log later would remove the line that is looked for.
        ClearLog();
        std::unique_ptr<Action> action = Make(c.keyword, c.line);
        // An unknown operation word does not make the factory refuse the line: an action is still
        // returned, and the error shows in the log and in Perform.
        ASSERT_NE(action, nullptr) << c.keyword;
        EXPECT_TRUE(Logged(c.logged)) << c.keyword;
        EXPECT_FALSE(action->Perform()) << c.keyword;
    }
    // The IniFile and TextFile rows above name these two files. Neither may have been created,
    // which shows that the failing Perform left the disk alone and did not merely return false.
    EXPECT_FALSE(std::filesystem::exists(HostPath("C:\\app\\app.ini")));
    EXPECT_FALSE(std::filesystem::exists(HostPath("C:\\data\\notes.txt")));
}

}  // namespace

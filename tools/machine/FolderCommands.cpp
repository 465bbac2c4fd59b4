// The machine folder and its files: create, ls, resolve, ini.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "Commands.h"
#include "core/CStdStr.h"
#include "core/FileFinder.h"
#include "core/IniFile.h"
#include "core/PathObject.h"
#include "platform/FileSystem.h"
#include "platform/Machine.h"

namespace machinetool {

namespace {

// The attribute bits as letters in fixed columns, e.g. "d---a".
std::string AttributeLetters(uint32_t attributes) {
    struct Letter {
        uint32_t bit;
        char letter;
    };
    static constexpr Letter kLetters[] = {
        {platform::kFileAttributeDirectory, 'd'}, {platform::kFileAttributeReadOnly, 'r'},
        {platform::kFileAttributeHidden, 'h'},    {platform::kFileAttributeSystem, 's'},
        {platform::kFileAttributeArchive, 'a'},
    };
    std::string letters;
    for (const auto& l : kLetters) {
        letters += (attributes & l.bit) ? l.letter : '-';
    }
    return letters;
}

void PrintSection(IniSection& section) {
    CStdStr name;
    CStdStr value;
    for (bool more = section.First(); more && section.GetCurrentValue(name, value);
         section.Next()) {
        std::printf("%s=%s\n", name.c_str(), value.c_str());
    }
}

}  // namespace

// create <folder>: makes the folder a machine folder with the default image, as a first use of
// the library does (an existing machine folder is used as it is).
int Create(Args args) {
    std::error_code error;
    const std::filesystem::path root = std::filesystem::absolute(args[0], error);
    if (error) {
        std::fprintf(stderr, "create: bad folder %s\n", args[0]);
        return kExitFailed;
    }
    const bool imaged = platform::Machine::UseFolder(root);
    const uint32_t windows = platform::GetFileAttributes("C:\\Windows");
    if (!imaged || windows == platform::kInvalidFileAttributes ||
        (windows & platform::kFileAttributeDirectory) == 0) {
        std::fprintf(stderr, "create: could not make a machine folder in %s\n", root.c_str());
        return kExitFailed;
    }
    std::printf("machine folder %s\n", platform::Machine::Local().Root().c_str());
    return kExitOk;
}

// ls <windows path>: lists what a pattern matches; a folder lists its entries.
int List(Args args) {
    PathObject pattern{CStdStr(args[0])};
    const uint32_t attributes = platform::GetFileAttributes(pattern.GetFullPath());
    const bool isFolder = attributes != platform::kInvalidFileAttributes &&
                          (attributes & platform::kFileAttributeDirectory) != 0;
    if (isFolder || !pattern.HasName()) {
        pattern.SetDir(pattern.GetFullPath());
        pattern.SetName("*");
    }
    std::printf("%s\n", pattern.GetFullPath().c_str());
    int count = 0;
    for (FileFinder finder(pattern); finder.HasEntry(); finder.Next()) {
        const auto& entry = finder.GetFindData();
        const bool folder = (entry.attributes & platform::kFileAttributeDirectory) != 0;
        const std::string size = folder ? "<DIR>" : std::to_string(entry.size);
        std::printf("  %s %10s  %s\n", AttributeLetters(entry.attributes).c_str(), size.c_str(),
                    finder.GetName().c_str());
        ++count;
    }
    if (count == 0) {
        std::printf("  (nothing matches)\n");
        return kExitFailed;
    }
    return kExitOk;
}

// resolve <windows path>: the host path the machine gives for it.
int Resolve(Args args) {
    std::printf("%s\n", platform::HostPath(args[0]).c_str());
    return kExitOk;
}

// ini <file> [section [key]]: the whole file, one section, or one value, as the model holds them.
int Ini(Args args) {
    IniFile ini(false);
    if (!ini.Read(args[0])) {
        std::fprintf(stderr, "ini: could not read %s\n", args[0]);
        return kExitFailed;
    }
    if (args.size() == 1) {
        const char* separator = "";
        for (const auto& section : ini.GetSections()) {
            std::printf("%s[%s]\n", separator, section->GetName().c_str());
            PrintSection(*section);
            separator = "\n";
        }
        return kExitOk;
    }
    IniSection* section = ini.GetSection(args[1]);
    if (section == nullptr) {
        std::fprintf(stderr, "ini: no section [%s] in %s\n", args[1], args[0]);
        return kExitFailed;
    }
    if (args.size() == 2) {
        std::printf("[%s]\n", section->GetName().c_str());
        PrintSection(*section);
        return kExitOk;
    }
    CStdStr value;
    if (!section->GetValue(args[2], value)) {
        std::fprintf(stderr, "ini: no value %s in [%s] of %s\n", args[2], args[1], args[0]);
        return kExitFailed;
    }
    std::printf("%s\n", value.c_str());
    return kExitOk;
}

}  // namespace machinetool

// Builds small Windows PE images for tests: a PE32+ (or PE32) image with one ".rsrc" section that
// holds a resource tree, optionally with a version resource (VS_VERSIONINFO) of chosen contents.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform::testsupport {

struct VersionResourceSpec {
    // The four parts of VS_FIXEDFILEINFO's file version.
    uint16_t fixedVersion[4] = {1, 0, 0, 0};
    // The pairs of "\VarFileInfo\Translation": language, code page.
    std::vector<std::pair<uint16_t, uint16_t>> translations = {{0x0409, 0x04B0}};
    // The string tables of "\StringFileInfo": key (such as "040904b0") and name/value pairs.
    // Texts are ASCII.
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> tables = {
        {"040904b0", {{"FileVersion", "1, 0, 0, 0"}}}};
};

// What the image's resource section holds.
enum class PeResources {
    kNone,           // no resource directory at all
    kOtherTypeOnly,  // a resource tree with an icon entry but no version resource
    kVersion,        // a resource tree with the version resource
};

// The VS_VERSIONINFO block of a spec, as resource compilers lay it out.
std::vector<uint8_t> BuildVersionBlock(const VersionResourceSpec& spec);

// A complete PE image. `pe32Plus` picks the 64-bit optional header (else PE32).
std::vector<uint8_t> BuildPeImage(PeResources resources, const VersionResourceSpec& spec = {},
                                  bool pe32Plus = true);

// Writes bytes to a host path; false when the file cannot be written.
bool WriteHostFile(const std::string& hostPath, const std::vector<uint8_t>& bytes);

}  // namespace platform::testsupport

// Helpers of the component-file tests: the product test machine (an XP x64 SP2 computer with a
// package below C:\Pkg, see ProductTestSupport.h), component files and install scripts written
// from text, and the debug log.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/IniFile.h"
#include "script/CifFile.h"
#include "script/testsupport/ProductTestSupport.h"

namespace ciftest {

constexpr char kCifPath[] = "C:\\Pkg\\Install\\Config\\Test.cif";
constexpr char kScriptPath[] = "C:\\Pkg\\Install\\Config\\Test.isf";

class CifTest : public producttest::ProductTest {
  protected:
    void SetUp() override {
        ProductTest::SetUp();
        UseWindows(machinetest::kXPx64);
    }

    // Writes the component file and reads it, as the install map and the component factory do:
    // value-only lines accepted, the file name set, then Initialize with the script (may be
    // null) unless initialize is false.
    static std::unique_ptr<CifFile> LoadCif(std::string_view text, const IniFile* script = nullptr,
                                            bool initialize = true) {
        EXPECT_TRUE(WriteFile(kCifPath, text));
        auto cif = std::make_unique<CifFile>(true);
        cif->SetFileName(kCifPath);
        EXPECT_TRUE(cif->Read(kCifPath));
        if (initialize) {
            EXPECT_TRUE(cif->Initialize(script));
        }
        return cif;
    }

    // An install script read from the text.
    static std::unique_ptr<IniFile> LoadScript(std::string_view text) {
        EXPECT_TRUE(WriteFile(kScriptPath, text));
        auto script = std::make_unique<IniFile>(false);
        EXPECT_TRUE(script->Read(kScriptPath));
        return script;
    }

    // The value of the entry of the section, with its defines resolved; "<missing>" when absent.
    static std::string Value(CifFile& cif, const char* section, const char* name) {
        CifSection* cifSection = cif.GetCifSection(section);
        CStdStr value;
        if (cifSection == nullptr || !cifSection->GetValue(name, value)) {
            return "<missing>";
        }
        return value;
    }
};

}  // namespace ciftest

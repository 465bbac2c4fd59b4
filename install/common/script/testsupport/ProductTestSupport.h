// Helpers of the product-description and driver-list tests: a test machine with its debug log,
// a package below C:\Pkg whose working directory is C:\Pkg\Install\Win (so its Config folder is
// C:\Pkg\Install\Config and its package root C:\Pkg), and the process-wide product, driver-list
// and language state reset around each test.
#pragma once

#include <string>
#include <string_view>

#include "core/NlsFile.h"
#include "core/SystemPath.h"
#include "core/testsupport/SystemTestSupport.h"
#include "script/DriversIni.h"
#include "script/ProductIni.h"

namespace producttest {

constexpr char kWorkingDir[] = "C:\\Pkg\\Install\\Win";
constexpr char kConfigDir[] = "C:\\Pkg\\Install\\Config";
constexpr char kPackageRoot[] = "C:\\Pkg";

class ProductTest : public systemtest::SystemTest {
  protected:
    void SetUp() override {
        SystemTest::SetUp();
        SystemPath::SetWorkingDir(kWorkingDir);
    }

    // Writes product.ini into the Config folder and reads it into the product model.
    static void UseProductIni(std::string_view text) {
        const std::string path = std::string(kConfigDir) + "\\product.ini";
        ASSERT_TRUE(WriteFile(path, text));
        ASSERT_TRUE(ProductIni::Read(path));
    }

    // Loads message files of the language code: "<code>.nls" of the Config folder's nls folder
    // with the given text (nothing is written for an empty text). The language id text follows
    // the code ("de" gives 0007).
    static void UseLanguage(const std::string& code, std::string_view messages = {}) {
        const std::string path = std::string(kConfigDir) + "\\nls\\" + code + ".nls";
        if (!messages.empty()) {
            ASSERT_TRUE(WriteFile(path, messages));
        }
        NlsFile::LoadFile(path, code);
    }
};

}  // namespace producttest

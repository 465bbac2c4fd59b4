// Helpers of the decompression and file-action tests: files with version resources, compressed
// with the test builders, and a machine with a temporary folder and the setup library reset.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "actions/Uncompress.h"
#include "actions/testsupport/ActionTestSupport.h"
#include "core/RebootFlag.h"
#include "core/SystemPath.h"
#include "platform/SetupApi.h"
#include "platform/testsupport/CompressedFileBuilder.h"
#include "platform/testsupport/PeImageBuilder.h"

namespace actiontest {

// A PE image whose version resource gives the version text ("1, 0, 0, 0").
inline std::string VersionedImage(const std::string& version) {
    platform::testsupport::VersionResourceSpec spec;
    spec.tables = {{"040904b0", {{"FileVersion", version}}}};
    const std::vector<uint8_t> bytes =
        platform::testsupport::BuildPeImage(platform::testsupport::PeResources::kVersion, spec);
    return std::string(bytes.begin(), bytes.end());
}

inline std::string Lz(const std::string& data, char missing) {
    return platform::testsupport::BuildSzdd(data, missing);
}

inline std::string MsZip(const std::string& name, const std::string& data) {
    return platform::testsupport::BuildCabinet({{name, data}},
                                               platform::testsupport::CabCompression::kMsZip);
}

class DecompressionTest : public ActionTest {
  protected:
    void SetUp() override {
        ActionTest::SetUp();
        ASSERT_TRUE(MakeDirs(SystemPath(SystemPath::kTempFolder).GetDir()));
    }

    static bool Exists(const std::string& windowsPath) {
        return std::filesystem::exists(HostPath(windowsPath));
    }
};

}  // namespace actiontest

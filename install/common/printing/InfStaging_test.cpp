/*
 * Runs the staging helpers on small INF texts written to the test's file system and loaded through
 * InfFile. The tests follow the order of the real work: entries from CopyFiles lines, then section
 * pairs, then candidate folders, then the file found on disk. The fixture holds one INF at a time,
 * and the resolver reads that INF's strings, so an INF must be loaded before a resolver is made.
 */
#include "printing/InfStaging.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/InfFile.h"
#include "script/testsupport/ProductTestSupport.h"

namespace {

using ::testing::ElementsAre;

// The folder of this path is the base of every candidate folder expected below.
constexpr char kInfPath[] = "C:\\Pkg\\Drivers\\vnt.inf";

class InfStagingTest : public producttest::ProductTest {
  protected:
    // Loading another INF destroys the one before it, so references and resolvers obtained earlier
    // must not be used afterwards.
    InfFile& UseInf(const std::string& text) {
        EXPECT_TRUE(WriteFile(kInfPath, text));
        inf_ = std::make_unique<InfFile>(kInfPath);
        return *inf_;
    }
    // The INF's own strings resolve the folders.
    InfStaging::Resolve Resolver() const {
        // The lambda holds a plain pointer, not a share in the INF; it is valid until the next
        // UseInf or the end of the test.
        const InfFile* inf = inf_.get();
        return [inf](const CStdStr& text) { return inf->GetResolvedString(text); };
    }
    // Renders an entry as "destination<source", so that a renamed file shows up in a plain list
    // comparison.
    static std::vector<std::string> Entries(const std::vector<CopyListEntry>& entries) {
        std::vector<std::string> texts;
        for (const CopyListEntry& entry : entries) {
            texts.push_back(entry.destination + "<" + entry.source);
        }
        return texts;
    }

    std::unique_ptr<InfFile> inf_;
};

TEST_F(InfStagingTest, EveryCopyFilesLineOfTheSectionCounts) {
    // Covers trailing comments, repeated "@" signs, a value continued on a second line, a section
    // that does not exist, one without lines, a file listed twice and a name that climbs out of
    // the folder.
    InfFile& inf = UseInf(
        "[Install]\r\n"
        "CopyFiles=@OEM.PPD   ; PPD file.\r\n"
        "CopyFiles=@ @UI.INI\r\n"
        "CopyFiles=UIFILES, \\\r\n"
        "   MISSING,EMPTY\r\n"
        "[UIFILES]\r\n"
        "vntui.dll\r\n"
        "vntres.dll , vntres64.dll   ; renamed\r\n"
        "vntui.dll\r\n"
        "..\\..\\Windows\\evil.dll\r\n"
        "[EMPTY]\r\n");
    // The section is asked for in lower case although the INF writes "Install". vntui.dll is
    // expected twice, and the climbing line is simply absent without ending the list.
    EXPECT_THAT(Entries(InfStaging::CopyFilesEntries(inf, "install")),
                ElementsAre("OEM.PPD<OEM.PPD", "UI.INI<UI.INI", "vntui.dll<vntui.dll",
                            "vntres.dll<vntres64.dll", "vntui.dll<vntui.dll"));
    // UIFILES exists but has no CopyFiles key; Nowhere does not exist. Both give an empty list.
    EXPECT_TRUE(InfStaging::CopyFilesEntries(inf, "UIFILES").empty());
    EXPECT_TRUE(InfStaging::CopyFilesEntries(inf, "Nowhere").empty());
}

TEST_F(InfStagingTest, SourcePairsPerPlatformSuffix) {
    const auto pairs = InfStaging::SourcePairs({".amd64"});
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_EQ(pairs[0],
              InfStaging::SectionPair("SourceDisksFiles.amd64", "SourceDisksNames.amd64"));
    EXPECT_EQ(pairs[1], InfStaging::SectionPair("SourceDisksFiles.amd64", "SourceDisksNames"));
    EXPECT_EQ(pairs[2], InfStaging::SectionPair("SourceDisksFiles", "SourceDisksNames.amd64"));
    EXPECT_EQ(pairs[3], InfStaging::SectionPair("SourceDisksFiles", "SourceDisksNames"));
    // Two suffixes give 2 * 3 + 1 = 7 pairs.
    EXPECT_EQ(InfStaging::SourcePairs({".x86", ".NTx86.6.0"}).size(), 7u);
}

TEST_F(InfStagingTest, CandidatesComeInPairOrder) {
    // The decorated files section puts vnt.dll on disk 1, the plain one on disk 2 below "sub". A
    // folder in the results therefore tells which files section and which names section produced
    // it.
    const std::string disks =
        "[SourceDisksFiles.amd64]\r\nvnt.dll=1\r\n"
        "[SourceDisksFiles]\r\nvnt.dll=2,sub\r\n"
        "[SourceDisksNames]\r\n1=\"Disk 1\",,,\\d1\r\n2=\"Disk 2\",,,\\d2\r\n"
        "[Strings]\r\nD2=d2amd64\r\n";
    // Trace of the first case: the decorated files section gives disk 1, hence d1amd64 and then d1
    // from the two names sections. The plain one gives disk 2, hence %D2% resolved to d2amd64 and
    // then d2, each followed by sub.
    const struct {
        const char* decoratedNames;
        std::vector<std::string> folders;
    } cases[] = {
        {"[SourceDisksNames.amd64]\r\n1=\"Disk 1\",,,\\d1amd64\r\n2=\"Disk 2\",,,\\%D2%\r\n",
         {"C:\\Pkg\\Drivers\\d1amd64", "C:\\Pkg\\Drivers\\d1", "C:\\Pkg\\Drivers\\d2amd64\\sub",
          "C:\\Pkg\\Drivers\\d2\\sub"}},
        // A pair whose disk line is missing gives no candidate.
        {"[SourceDisksNames.amd64]\r\n1=\"Disk 1\",,,\\d1amd64\r\n",
         {"C:\\Pkg\\Drivers\\d1amd64", "C:\\Pkg\\Drivers\\d1", "C:\\Pkg\\Drivers\\d2\\sub"}},
        // Fewer than four fields, or an empty path: the INF's folder.
        {"[SourceDisksNames.amd64]\r\n1=\"Disk 1\",,\r\n2=\"Disk 2\",,,\r\n",
         {"C:\\Pkg\\Drivers", "C:\\Pkg\\Drivers\\d1", "C:\\Pkg\\Drivers\\sub",
          "C:\\Pkg\\Drivers\\d2\\sub"}},
        // A disk path that climbs out of the package gives none.
        {"[SourceDisksNames.amd64]\r\n1=\"Disk 1\",,,\\..\\..\\Windows\r\n",
         {"C:\\Pkg\\Drivers\\d1", "C:\\Pkg\\Drivers\\d2\\sub"}},
    };
    for (const auto& c : cases) {
        InfFile& inf = UseInf(disks + c.decoratedNames);
        std::vector<SourceCandidate> candidates;
        for (const auto& pair : InfStaging::SourcePairs({".amd64"})) {
            // The name is asked for in capitals while the INF lists it in small letters, so the
            // lookup has to ignore case.
            InfStaging::AddSourceDir(inf, "VNT.DLL", pair, Resolver(), candidates);
        }
        std::vector<std::string> folders;
        for (const SourceCandidate& candidate : candidates) {
            folders.push_back(candidate.folder.GetDir());
        }
        // In the last case two pairs drop out for different reasons: the first has a path with
        // "..", the third finds no disk 2 in the decorated names.
        EXPECT_EQ(folders, c.folders) << c.decoratedNames;
    }
}

TEST_F(InfStagingTest, FindsAFileUnderItsNameOrItsCompressedName) {
    // Disk 1 lies in x64. Disk 2 has only a description, so its files are looked for next to the
    // INF.
    InfFile& inf = UseInf(
        "[SourceDisksNames]\r\n1=Disk,,,\\x64\r\n2=Disk2\r\n"
        "[SourceDisksFiles]\r\nunidrv.dll=1\r\nreadme=1\r\nab.c=1\r\nvnt.dll=2\r\nboth.dll=1\r\n");
    // both.dll is there in both forms, to show that the plain name is tried first. alone.dll
    // exists on disk but has no line in SourceDisksFiles.
    for (const char* file : {"x64\\unidrv.dl_", "x64\\readme._", "x64\\ab.c_", "x64\\both.dll",
                             "x64\\both.dl_", "alone.dll"}) {
        ASSERT_TRUE(WriteFile(std::string("C:\\Pkg\\Drivers\\") + file, file));
    }
    const struct {
        const char* file;
        const char* found;  // empty: not found
        const char* diskPath;
    } cases[] = {
        {"unidrv.dll", "C:\\Pkg\\Drivers\\x64\\unidrv.dl_", "\\x64"},
        {"readme", "C:\\Pkg\\Drivers\\x64\\readme._", "\\x64"},
        {"ab.c", "C:\\Pkg\\Drivers\\x64\\ab.c_", "\\x64"},
        {"both.dll", "C:\\Pkg\\Drivers\\x64\\both.dll", "\\x64"},
        // Listed under a disk without a path, not present next to the INF.
        {"vnt.dll", "", ""},
        // Next to the INF, but listed nowhere.
        {"alone.dll", "", ""},
    };
    for (const auto& c : cases) {
        // The log check below expects exactly one line, so the lines of earlier cases have to go
        // first.
        ClearLog();
        PathObject source;
        CStdStr diskPath = "untouched";
        // Without suffixes a single pair remains, the two undecorated sections.
        const bool found = InfStaging::FindSource(inf, c.file, InfStaging::SourcePairs({}),
                                                  Resolver(), source, diskPath);
        EXPECT_EQ(found, *c.found != '\0') << c.file;
        if (found) {
            EXPECT_EQ(source.GetFullPath(), c.found);
            EXPECT_EQ(diskPath, c.diskPath) << c.file;
        } else {
            // The value set before the call shows that a failed search leaves the output alone.
            EXPECT_EQ(diskPath, "untouched");
            EXPECT_THAT(
                LogLines(),
                ElementsAre(std::string("getFileSource: Driver file not found: ") + c.file));
        }
    }
}

}  // namespace

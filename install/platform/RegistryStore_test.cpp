/*
 * Checks the registry store through its files: tests open several stores on one folder, change
 * keys and values through one, and compare what the others read. The fixture's helpers wrap a
 * change or a refreshed read, so a test body deals mainly with the journal and snapshot files.
 * Crashes, torn writes and foreign files are staged by saving the bytes of a file and putting them
 * back later, or by limiting how far files may grow. A store opened afresh then shows what the
 * disk alone holds, while one opened earlier shows how it catches up.
 */
#include "platform/RegistryStore.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/RegistryFile.h"
#include "platform/testsupport/ChildProcess.h"
#include "platform/testsupport/MachineTest.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The CI flag lets subkeys inherit the entry, so the lists that InheritedAcl derives from this one
// are not empty. The check is an EXPECT because an ASSERT cannot stand in a function that returns
// a value.
Acl RootAcl() {
    Acl acl;
    EXPECT_TRUE(SddlToAcl("D:(A;CI;0xf003f;;;S-1-5-32-544)", &acl));
    return acl;
}

// A file that cannot be opened reads as an empty string, without a failure of its own.
std::string Slurp(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Writes into the file in place, not through a rename: a journal overwritten this way keeps its
// inode, so a store that has it open does not take it for a replaced one. The folder must exist,
// since the stream does not create it.
void Spill(const fs::path& path, std::string_view bytes, bool append = false) {
    std::ofstream stream(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// While it lives, no file of the process may grow beyond the size: a write beyond it fails with
// EFBIG, as on a full disk, instead of ending the process with SIGXFSZ.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t size) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // Ignored before the limit is lowered and restored only after it is lifted, so no write
        // meets the limit while the signal could still end the process.
        savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. A process without privileges could not raise a lowered
        // hard limit again, and the destructor would fail to restore it.
        const rlimit limit{size, saved_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*savedHandler_)(int) = nullptr;
};

class RegistryStoreTest : public MachineTest {
  protected:
    // A folder of its own: the machine folder's "registry" holds the machine's registry.
    fs::path Folder() const { return Root() / "store"; }

    // Each store opens the lock file itself, so flock treats two stores of one process like stores
    // of two processes.
    std::unique_ptr<RegistryStore> Open() {
        return std::make_unique<RegistryStore>(Folder(), "HKLM", "HKEY_LOCAL_MACHINE", RootAcl());
    }

    // The parent must exist already, as it is used without a check. For "A\B" it is "A"; for "A",
    // which has no backslash, it is the root, found by the empty path. The lookup runs inside the
    // change, after the store has refreshed, so a parent made by another store is found too.
    static uint32_t CreateKey(RegistryStore& store, const std::string& path) {
        return store.Change([&](RegistryStore::Writer& w) {
            size_t slash = path.rfind('\\');
            RegistryKeyNode* parent =
                w.Tree().Find(slash == std::string::npos ? "" : path.substr(0, slash));
            w.Record(RegistryRecord{RegistryRecord::kCreateKey,
                                    path,
                                    {},
                                    0,
                                    AclToSddl(InheritedAcl(parent->GetAcl()))});
            return 0u;
        });
    }

    // Stores the text with its terminating zero, so "1" becomes two bytes of data; Text takes the
    // last byte off again.
    static uint32_t SetText(RegistryStore& store, const std::string& path, const std::string& name,
                            const std::string& text) {
        return store.Change([&](RegistryStore::Writer& w) {
            w.Record(RegistryRecord{RegistryRecord::kSetValue, path, name, 1, text + '\0'});
            return 0u;
        });
    }

    static std::string Text(RegistryStore& store, const std::string& path,
                            const std::string& name) {
        EXPECT_EQ(store.Refresh(), 0u);
        RegistryKeyNode* key = store.Tree().Find(path);
        const RegistryValueData* value = key != nullptr ? key->FindValue(name) : nullptr;
        return value != nullptr ? value->data.substr(0, value->data.size() - 1) : "<none>";
    }

    // Keys, values and access lists as one text, so that two stores can be compared whole with one
    // EXPECT_EQ.
    static std::string Export(RegistryStore& store) {
        EXPECT_EQ(store.Refresh(), 0u);
        return RegistryFile::WriteKeys(store.Tree(), "HKEY_LOCAL_MACHINE") +
               RegistryFile::WriteAccessLists(store.Tree(), "HKEY_LOCAL_MACHINE");
    }
};

TEST_F(RegistryStoreTest, AFolderWithoutFilesIsAnEmptyRoot) {
    auto store = Open();
    EXPECT_TRUE(store->IsBlank());
    EXPECT_EQ(store->Refresh(), 0u);
    EXPECT_TRUE(store->Tree().Root().SubKeys().empty());
    // A refresh opens the lock file without creating it; only a change or a compaction makes the
    // folder.
    EXPECT_FALSE(fs::exists(Folder()));
}

TEST_F(RegistryStoreTest, AChangeIsSeenByAnotherStoreAtItsNextCall) {
    auto writer = Open();
    auto reader = Open();
    // Loads the reader while there is no journal. Its next refresh notices that one has appeared
    // and reads everything; the later rounds only read the records added to it.
    EXPECT_EQ(reader->Refresh(), 0u);
    ASSERT_EQ(CreateKey(*writer, "Software"), 0u);
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(SetText(*writer, "Software", "v", std::to_string(i)), 0u);
        EXPECT_EQ(Text(*reader, "Software", "v"), std::to_string(i));
    }
    EXPECT_FALSE(writer->IsBlank());
    // The few records stay far below the default threshold of 1 MiB, so no snapshot is written.
    EXPECT_FALSE(fs::exists(writer->KeyFile()));
    EXPECT_TRUE(fs::exists(writer->JournalFile()));
}

TEST_F(RegistryStoreTest, AChangeInAnotherProcessIsSeenRightAfterIt) {
    auto store = Open();
    ASSERT_EQ(CreateKey(*store, "Software"), 0u);
    const fs::path folder = Folder();
    // The child answers each request with the value it reads at that moment.
    testsupport::ChildProcess child([folder](char) {
        // Static, so that one store lives through all requests and has to notice each new record.
        // It is separate from the parent's store, whose lock a forked child must not share.
        static RegistryStore own(folder, "HKLM", "HKEY_LOCAL_MACHINE", RootAcl());
        std::string seen = Text(own, "Software", "v");
        return seen.size() == 1 ? seen[0] : '?';
    });
    for (char c = 'a'; c <= 'j'; ++c) {
        ASSERT_EQ(SetText(*store, "Software", "v", std::string(1, c)), 0u);
        EXPECT_EQ(child.Ask(c), c);
    }
    EXPECT_TRUE(child.Finish());
}

TEST_F(RegistryStoreTest, CompactionWritesTheSnapshotAndEmptiesTheJournal) {
    auto writer = Open();
    auto reader = Open();
    writer->SetCompactionThreshold(512);
    ASSERT_EQ(CreateKey(*writer, "Software"), 0u);
    EXPECT_EQ(reader->Refresh(), 0u);
    // A record here takes 41 bytes, or 42 with a two-digit name: 8 for size and checksum, the rest
    // payload. The 40 records come to 1670 bytes, so the journal must pass 512 bytes and be
    // compacted on the way.
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(SetText(*writer, "Software", "v" + std::to_string(i), "value"), 0u);
    }
    ASSERT_TRUE(fs::exists(writer->KeyFile()));
    EXPECT_LT(fs::file_size(writer->JournalFile()), 512u);
    // The reader had the old journal open: it reads the new snapshot whole.
    EXPECT_EQ(Text(*reader, "Software", "v39"), "value");
    EXPECT_EQ(reader->Tree().Find("Software")->Values().size(), 40u);
    EXPECT_EQ(Export(*reader), Export(*writer));

    ASSERT_EQ(writer->Compact(), 0u);
    // Only the journal's 8-byte header is left.
    EXPECT_EQ(fs::file_size(writer->JournalFile()), 8u);
    const std::string snapshot = Slurp(writer->KeyFile());
    EXPECT_EQ(snapshot.substr(0, 38), "Windows Registry Editor Version 5.00\r\n");
    EXPECT_NE(snapshot.find("[HKEY_LOCAL_MACHINE\\Software]\r\n\"v0\"=\"value\"\r\n"),
              std::string::npos);
    EXPECT_EQ(Export(*Open()), Export(*writer));
}

// A journal of many times the bytes a store reads of it at once (256 KiB), with a record longer
// than that, is replayed whole: by a store that reads it afresh and by one that reads the records
// added since its last call.
TEST_F(RegistryStoreTest, AJournalLongerThanOneReadIsReplayedWhole) {
    auto writer = Open();
    auto reader = Open();
    ASSERT_EQ(CreateKey(*writer, "Software"), 0u);
    EXPECT_EQ(reader->Refresh(), 0u);
    // The sizes must keep the journal between two bounds. These records take about 605,000 bytes
    // and the long value adds 307,200, some 912,000 together: more than the 786,432 asserted
    // below, less than the 1,048,576 at which a compaction would empty the journal.
    for (int i = 0; i < 6000; ++i) {
        ASSERT_EQ(SetText(*writer, "Software", "v" + std::to_string(i % 1000),
                          std::string(60 + i % 7, static_cast<char>('a' + i % 26))),
                  0u);
    }
    ASSERT_EQ(SetText(*writer, "Software", "long", std::string(300 << 10, 'y')), 0u);
    // Comes after the long record, so it is found only if the replay goes on correctly past a
    // record larger than one chunk.
    ASSERT_EQ(SetText(*writer, "Software", "last", "z"), 0u);
    ASSERT_FALSE(fs::exists(writer->KeyFile()));  // every change is in the journal
    ASSERT_GT(fs::file_size(writer->JournalFile()), 3u * (256 << 10));
    EXPECT_EQ(Text(*reader, "Software", "last"), "z");
    EXPECT_EQ(Export(*reader), Export(*writer));
    EXPECT_EQ(Export(*Open()), Export(*writer));
}

TEST_F(RegistryStoreTest, ReplayingAJournalOverASnapshotThatHoldsItChangesNothing) {
    // A crash after the snapshot was replaced but before the journal was: the old journal is
    // replayed over a snapshot that already holds its records.
    auto store = Open();
    ASSERT_EQ(CreateKey(*store, "A"), 0u);
    ASSERT_EQ(CreateKey(*store, "A\\B"), 0u);
    ASSERT_EQ(SetText(*store, "A\\B", "x", "1"), 0u);
    ASSERT_EQ(store->Change([](RegistryStore::Writer& w) {
        // Replayed over the snapshot, the earlier records put "x" back into A\B; this one removes
        // it again with the key. The state differs midway and agrees at the end.
        w.Record(RegistryRecord{RegistryRecord::kDeleteKey, "A\\B", {}, 0, {}});
        w.Record(
            RegistryRecord{RegistryRecord::kCreateKey, "A\\B", {}, 0, "D:(A;;0x20019;;;S-1-1-0)"});
        w.Record(RegistryRecord{RegistryRecord::kSetValue, "A", "y", 1, std::string("2\0", 2)});
        w.Record(RegistryRecord{RegistryRecord::kDeleteValue, "A", "y", 0, {}});
        w.Record(RegistryRecord{RegistryRecord::kSetAcl, "A", {}, 0, "D:(A;CI;0x1;;;S-1-1-0)"});
        return 0u;
    }),
              0u);
    const std::string journal = Slurp(store->JournalFile());
    const std::string before = Export(*store);
    ASSERT_EQ(store->Compact(), 0u);
    Spill(store->JournalFile(), journal);
    EXPECT_EQ(Export(*Open()), before);
}

TEST_F(RegistryStoreTest, JournalRecordsWithLineBreaksInNamesAreSkippedSoTheSnapshotStaysReadable) {
    // A damaged journal may name a key or value with a line break, which the registry refuses
    // and a line of the key file cannot hold: replaying it must not make the snapshot unreadable.
    auto store = Open();
    ASSERT_EQ(CreateKey(*store, "A"), 0u);
    ASSERT_EQ(store->Change([](RegistryStore::Writer& w) {
        // Record encodes whatever it is given, regardless of what the tree does with it, so these
        // records reach the journal with valid checksums.
        w.Record(RegistryRecord{
            RegistryRecord::kCreateKey, "A\\x\ny", {}, 0, "D:(A;;0x20019;;;S-1-1-0)"});
        w.Record(RegistryRecord{
            RegistryRecord::kCreateKey, "A\\x\ry", {}, 0, "D:(A;;0x20019;;;S-1-1-0)"});
        w.Record(
            RegistryRecord{RegistryRecord::kSetValue, "A", "v\r\nw", 1, std::string("1\0", 2)});
        w.Record(RegistryRecord{RegistryRecord::kSetValue, "A", "kept", 1, std::string("2\0", 2)});
        return 0u;
    }),
              0u);

    auto replayed = Open();
    ASSERT_EQ(replayed->Refresh(), 0u);
    EXPECT_TRUE(replayed->Tree().Find("A")->SubKeys().empty());
    // Empties the journal, so "kept" must come from the key file below.
    ASSERT_EQ(replayed->Compact(), 0u);
    EXPECT_EQ(Text(*Open(), "A", "kept"), "2");
    EXPECT_EQ(Export(*Open()), Export(*replayed));
}

TEST_F(RegistryStoreTest, ACrashBetweenTheTwoSnapshotFilesLosesNothing) {
    auto store = Open();
    ASSERT_EQ(CreateKey(*store, "A"), 0u);
    ASSERT_EQ(store->Compact(), 0u);
    const std::string oldKeys = Slurp(store->KeyFile());
    ASSERT_EQ(CreateKey(*store, "A\\New"), 0u);
    ASSERT_EQ(SetText(*store, "A\\New", "x", "1"), 0u);
    ASSERT_EQ(store->Change([](RegistryStore::Writer& w) {
        w.Record(RegistryRecord{RegistryRecord::kSetAcl, "A", {}, 0, "D:(A;CI;0x3;;;S-1-1-0)"});
        return 0u;
    }),
              0u);
    const std::string journal = Slurp(store->JournalFile());
    const std::string before = Export(*store);
    // The access lists were replaced, then the process died: old key file, full journal.
    ASSERT_EQ(store->Compact(), 0u);
    // The access-list file now names A\New, which this key file lacks; the entry is ignored and
    // the journal creates the key again.
    Spill(store->KeyFile(), oldKeys);
    Spill(store->JournalFile(), journal);
    // The name ReplaceFile uses for its temporary file. Reading never opens it.
    Spill(Folder() / "HKLM.reg.tmp", "garbage");
    EXPECT_EQ(Export(*Open()), before);
}

TEST_F(RegistryStoreTest, ATornRecordIsIgnoredAndCutOffByTheNextChange) {
    auto writer = Open();
    auto reader = Open();
    ASSERT_EQ(CreateKey(*writer, "A"), 0u);
    ASSERT_EQ(SetText(*writer, "A", "x", "1"), 0u);
    const std::string journal = Slurp(writer->JournalFile());
    ASSERT_EQ(SetText(*writer, "A", "x", "2"), 0u);
    const std::string full = Slurp(writer->JournalFile());
    const std::string lastRecord = full.substr(journal.size());
    // Every cut of the last record reads as if it were not there.
    for (size_t cut = 0; cut < lastRecord.size(); ++cut) {
        Spill(writer->JournalFile(), journal + lastRecord.substr(0, cut));
        auto fresh = Open();
        EXPECT_EQ(Text(*fresh, "A", "x"), "1") << cut;
    }
    // A damaged record (checksum) ends the replay as well.
    std::string damaged = lastRecord;
    // Changes the value's last byte and leaves the length intact, so only the checksum can tell.
    damaged.back() ^= 0x20;
    Spill(writer->JournalFile(), journal + damaged);
    EXPECT_EQ(Text(*Open(), "A", "x"), "1");

    // The writer appends behind the good records, so the reader sees the new value.
    Spill(writer->JournalFile(), journal + lastRecord.substr(0, 5));
    auto again = Open();
    EXPECT_EQ(Text(*again, "A", "x"), "1");
    ASSERT_EQ(SetText(*again, "A", "x", "3"), 0u);
    // The new record is as long as the one it replaces, so equal sizes show that the five torn
    // bytes were cut before the append; otherwise the file would be five bytes longer.
    EXPECT_EQ(fs::file_size(again->JournalFile()), journal.size() + lastRecord.size());
    EXPECT_EQ(Text(*Open(), "A", "x"), "3");
}

TEST_F(RegistryStoreTest, AFailedAppendIsCutOffAndChangesNothing) {
    auto store = Open();
    ASSERT_EQ(CreateKey(*store, "A"), 0u);
    ASSERT_EQ(SetText(*store, "A", "x", "1"), 0u);
    const std::string journal = Slurp(store->JournalFile());
    {
        // The disk takes four bytes of the record, then no more.
        FileSizeLimit limit(journal.size() + 4);
        // The first write stores four bytes and the next one fails. By then the store's tree
        // already holds "2", so the later check for "1" also shows that the store reads its files
        // again.
        EXPECT_EQ(SetText(*store, "A", "x", "2"), kErrorRegistryIoFailed);
    }
    EXPECT_EQ(Slurp(store->JournalFile()), journal);
    EXPECT_EQ(Text(*store, "A", "x"), "1");
    EXPECT_EQ(Text(*Open(), "A", "x"), "1");

    ASSERT_EQ(SetText(*store, "A", "x", "3"), 0u);
    EXPECT_EQ(Text(*Open(), "A", "x"), "3");
}

TEST_F(RegistryStoreTest, AForeignJournalIsReplacedByTheNextChange) {
    fs::create_directories(Folder());
    // Longer than the 8-byte header, so it is the comparison of the header that rejects it.
    Spill(Folder() / "HKLM.journal", "not a journal at all");
    auto store = Open();
    EXPECT_EQ(store->Refresh(), 0u);
    EXPECT_TRUE(store->Tree().Root().SubKeys().empty());
    ASSERT_EQ(CreateKey(*store, "A"), 0u);
    auto other = Open();
    EXPECT_EQ(other->Refresh(), 0u);
    EXPECT_NE(other->Tree().Find("A"), nullptr);
}

TEST_F(RegistryStoreTest, ABrokenSnapshotKeepsTheTreeAndFailsTheCall) {
    auto store = Open();
    ASSERT_EQ(CreateKey(*store, "A"), 0u);
    ASSERT_EQ(store->Compact(), 0u);
    auto reader = Open();
    EXPECT_EQ(reader->Refresh(), 0u);
    // Another snapshot, and the journal gone: the reader reads everything again.
    Spill(store->KeyFile(), "Windows Registry Editor Version 5.00\r\n[HKEY_USERS\\X]\r\n");
    // The reader still has the removed journal open, but its link count is now zero, which forces
    // the full read. The key outside HKEY_LOCAL_MACHINE makes that read fail before the tree is
    // swapped.
    fs::remove(store->JournalFile());
    EXPECT_EQ(reader->Refresh(), kErrorBadDb);
    EXPECT_NE(reader->Tree().Find("A"), nullptr);
    // A change refreshes first and returns that error before its callback runs, so nothing is
    // recorded.
    EXPECT_EQ(CreateKey(*reader, "B"), kErrorBadDb);
}

TEST_F(RegistryStoreTest, AHandWrittenSnapshotIsRead) {
    fs::create_directories(Folder());
    Spill(Folder() / "HKLM.reg",
          "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quill]\r\n"
          "\"Log\"=dword:00000081\r\n\r\n");
    auto store = Open();
    EXPECT_FALSE(store->IsBlank());
    EXPECT_EQ(store->Refresh(), 0u);
    // The lookup ignores case, as does the one for the value name below.
    RegistryKeyNode* quill = store->Tree().Find("software\\quill");
    ASSERT_NE(quill, nullptr);
    // A dword is kept as four bytes, lowest first: 0x00000081 becomes 81 00 00 00.
    EXPECT_EQ(quill->FindValue("log")->data, std::string("\x81\0\0\0", 4));
    // Without an access-list file the lists are inherited from the root, once for SOFTWARE and
    // once more for Quill.
    EXPECT_EQ(quill->GetAcl(), InheritedAcl(InheritedAcl(RootAcl())));
}

}  // namespace
}  // namespace platform

/*
 * Checks the key file and the access-list file against exact text, in both directions. SampleTree
 * and kSampleText describe the same content, once as a tree and once as bytes, so writing one must
 * give the other and reading must lead back; ExpectSameTree does the comparing. Other tests feed
 * in hand-written import forms, malformed text and cut-off files, and look at the resulting tree
 * or at the error message with its line number.
 */
#include "platform/RegistryFile.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// The first entry carries the container-inherit flag and the second doesn't, so a key that
// inherits gets a list unlike the root's. EXPECT is used because an ASSERT can't stand in a
// function that returns a value.
Acl RootAcl() {
    Acl acl;
    EXPECT_TRUE(SddlToAcl("D:(A;CI;0xf003f;;;S-1-5-32-544)(A;;0x20019;;;S-1-1-0)", &acl));
    return acl;
}

// Takes int so that values such as 0xff can stand in braces, where narrowing to a signed char
// would not compile. Zero bytes are kept, unlike in a plain literal.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes) {
        out += static_cast<char>(b);
    }
    return out;
}

// A tree holding every form the key file knows, built out of order.
RegistryTree SampleTree() {
    RegistryTree tree(RootAcl());
    RegistryKeyNode& root = tree.Root();
    // Each key gets the list it would inherit anyway, so only the root has one of its own until a
    // test sets another.
    RegistryKeyNode* software = root.AddSubKey("SOFTWARE", InheritedAcl(root.GetAcl()));
    // Added before Alpha, as SOFTWARE is before HARDWARE: the expected text lists them sorted
    // without regard to case.
    RegistryKeyNode* zeta = software->AddSubKey("zeta", InheritedAcl(software->GetAcl()));
    RegistryKeyNode* alpha = software->AddSubKey("Alpha", InheritedAcl(software->GetAcl()));
    root.AddSubKey("HARDWARE", InheritedAcl(root.GetAcl()));
    // The explicit lengths here and below make the terminating NUL part of the data; "default" has
    // 7 characters, so 8 are taken.
    alpha->SetValue("", 1, std::string("default\0", 8));
    alpha->SetValue("Path", 1, std::string("C:\\Program Files\\\"x\"\0", 21));
    alpha->SetValue("Count", 4, Bytes({0x0a, 0, 0, 0}));
    alpha->SetValue("Minus", 4, Bytes({0xff, 0xff, 0xff, 0xff}));
    alpha->SetValue("Bin", 3, Bytes({0xab, 0xc0}));
    // Empty data is distinct from a missing value and is written as "hex:" with nothing after it.
    alpha->SetValue("Empty", 3, "");
    alpha->SetValue("Expand", 2, std::string("%SystemRoot%\0", 13));
    alpha->SetValue("Multi", 7, std::string("a\0\0b\0\0", 6));
    alpha->SetValue("Quad", 11, Bytes({1, 2, 3, 4, 5, 6, 7, 8}));
    // The next two REG_SZ values and the short REG_DWORD don't fit their usual forms: no
    // terminator, a line break inside, two bytes instead of four. They must come out as hex with
    // the type number.
    alpha->SetValue("NoNul", 1, "abc");
    alpha->SetValue("Lines", 1, std::string("a\r\nb\0", 5));
    alpha->SetValue("Short", 4, Bytes({1, 2}));
    // A type number that uses all eight hexadecimal digits, and no data, so the line ends at the
    // colon.
    alpha->SetValue("Odd", 0x12345678, "");
    alpha->SetValue("None", 0, Bytes({0}));
    // Long enough to wrap once: 22 bytes fill the first line up to 77 characters and the other 18
    // go on the next.
    alpha->SetValue("Long", 3, std::string(40, '\x11'));
    // The name ends in a backslash, so its escaped form has a backslash right before the closing
    // quote; the reader must not take that quote as escaped.
    zeta->SetValue("Name \"quoted\" \\", 1, std::string("v\0", 2));
    return tree;
}

// Values stand in the order SampleTree sets them, keys in sorted order. The tests for writing,
// reading, truncation and access lists share this text, so a change here has to be matched in
// SampleTree.
constexpr char kSampleText[] =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE]\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\HARDWARE]\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Alpha]\r\n"
    "@=\"default\"\r\n"
    "\"Path\"=\"C:\\\\Program Files\\\\\\\"x\\\"\"\r\n"
    "\"Count\"=dword:0000000a\r\n"
    "\"Minus\"=dword:ffffffff\r\n"
    "\"Bin\"=hex:ab,c0\r\n"
    "\"Empty\"=hex:\r\n"
    "\"Expand\"=hex(2):25,53,79,73,74,65,6d,52,6f,6f,74,25,00\r\n"
    "\"Multi\"=hex(7):61,00,00,62,00,00\r\n"
    "\"Quad\"=hex(b):01,02,03,04,05,06,07,08\r\n"
    "\"NoNul\"=hex(1):61,62,63\r\n"
    "\"Lines\"=hex(1):61,0d,0a,62,00\r\n"
    "\"Short\"=hex(4):01,02\r\n"
    "\"Odd\"=hex(12345678):\r\n"
    "\"None\"=hex(0):00\r\n"
    "\"Long\"=hex:11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,\\\r\n"
    "  11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,11,11\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\zeta]\r\n"
    "\"Name \\\"quoted\\\" \\\\\"=\"v\"\r\n"
    "\r\n";

// Compares two keys and all below them, position by position, so the order of values and sub-keys
// counts as well.
void ExpectSameTree(const RegistryKeyNode& a, const RegistryKeyNode& b) {
    EXPECT_EQ(a.Name(), b.Name());
    EXPECT_EQ(a.GetAcl(), b.GetAcl()) << a.Path();
    // The sizes are asserted, not just expected, because the loop below indexes both lists by the
    // size of the first. A failed ASSERT leaves only this call; the callers go on.
    ASSERT_EQ(a.Values().size(), b.Values().size()) << a.Path();
    for (size_t i = 0; i < a.Values().size(); ++i) {
        EXPECT_EQ(a.Values()[i].name, b.Values()[i].name) << a.Path();
        EXPECT_EQ(a.Values()[i].type, b.Values()[i].type) << a.Values()[i].name;
        EXPECT_EQ(a.Values()[i].data, b.Values()[i].data) << a.Values()[i].name;
    }
    ASSERT_EQ(a.SubKeys().size(), b.SubKeys().size()) << a.Path();
    for (size_t i = 0; i < a.SubKeys().size(); ++i) {
        ExpectSameTree(*a.SubKeys()[i], *b.SubKeys()[i]);
    }
}

TEST(RegistryFileTest, KeysAreWrittenAsARegistryExport) {
    EXPECT_EQ(RegistryFile::WriteKeys(SampleTree(), "HKEY_LOCAL_MACHINE"), kSampleText);
}

TEST(RegistryFileTest, AKeyFileReadsBackToTheSameTreeAndBytes) {
    RegistryTree tree(RootAcl());
    std::string error;
    ASSERT_TRUE(RegistryFile::ReadKeys(kSampleText, "HKEY_LOCAL_MACHINE", &tree, &error)) << error;
    ExpectSameTree(tree.Root(), SampleTree().Root());
    // Comparing the bytes as well shows that nothing was normalized on the way in.
    EXPECT_EQ(RegistryFile::WriteKeys(tree, "HKEY_LOCAL_MACHINE"), kSampleText);
}

TEST(RegistryFileTest, ValuesInNameOrderAndValueLinesOnOneLine) {
    RegistryTree tree(RootAcl());
    RegistryKeyNode* key = tree.Root().AddSubKey("Key", RootAcl());
    // Stored as b, A, default, the reverse of the order expected below, so stored order can't pass
    // for sorted order.
    key->SetValue("b", 4, std::string("\x01\0\0\0", 4));
    key->SetValue("A", 1, std::string("text\0", 5));
    key->SetValue("", 1, std::string("default\0", 8));
    EXPECT_EQ(
        RegistryFile::WriteKeys(tree, "HKEY_USERS", true),
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_USERS]\r\n\r\n"
        "[HKEY_USERS\\Key]\r\n@=\"default\"\r\n\"A\"=\"text\"\r\n\"b\"=dword:00000001\r\n\r\n");
    // The parts of a value line; long hex data stays on one line.
    EXPECT_EQ(RegistryFile::ValueName(""), "@");
    EXPECT_EQ(RegistryFile::ValueName("a\"b\\c"), "\"a\\\"b\\\\c\"");
    RegistryValueData binary{"bin", 3, std::string(40, '\xab')};
    const std::string data = RegistryFile::ValueData(binary);
    // "hex:" has 4 characters, and 40 bytes take two digits and a comma each, less the comma after
    // the last: 4 + 120 - 1 = 123.
    EXPECT_EQ(data.size(), 4 + 40 * 3 - 1);
    EXPECT_EQ(data.find('\\'), std::string::npos);
    EXPECT_EQ(RegistryFile::ValueData({"n", 4, std::string("\x0a\0\0\0", 4)}), "dword:0000000a");
}

TEST(RegistryFileTest, ImportFormsAreUnderstood) {
    // Combines a byte-order mark, bare line feeds, a comment, a root in lower case, blanks around
    // "=", a short dword, continued hex lines and both kinds of deletion.
    constexpr char text[] =
        "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n"
        "; a comment\n"
        "[hkey_local_machine\\A\\B\\C]\n"
        "\"x\"=\"1\"\n"
        "\"y\" = dword:1F\n"
        "\"z\"=hex:01,\\\n"
        "    02,\\\n"
        "  03\n"
        "\"gone\"=\"soon\"\n"
        "\"gone\"=-\n"
        "[HKEY_LOCAL_MACHINE\\D]\n"
        "[-HKEY_LOCAL_MACHINE\\D]\n";
    RegistryTree tree(RootAcl());
    std::string error;
    ASSERT_TRUE(RegistryFile::ReadKeys(text, "HKEY_LOCAL_MACHINE", &tree, &error)) << error;
    // Looked up in lower case, while Path below gives the spelling from the key line. A and B have
    // no lines of their own; the line for C creates them.
    RegistryKeyNode* c = tree.Find("a\\b\\c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Path(), "A\\B\\C");
    // x, y and z remain: "gone" was set and then deleted by the line after it.
    ASSERT_EQ(c->Values().size(), 3u);
    EXPECT_EQ(c->FindValue("X")->data, std::string("1\0", 2));
    EXPECT_EQ(c->FindValue("y")->data, Bytes({0x1f, 0, 0, 0}));
    EXPECT_EQ(c->FindValue("z")->data, Bytes({1, 2, 3}));
    EXPECT_EQ(tree.Find("D"), nullptr);
    // Keys made for a key line inherit their parent's list.
    EXPECT_EQ(c->GetAcl(), InheritedAcl(tree.Find("A\\B")->GetAcl()));
}

// Key lines that do not follow each other as an export writes them: each still names the key of
// its own path, however it relates to the line before.
TEST(RegistryFileTest, KeyLinesInAnyOrderNameTheirOwnKeys) {
    // Covers a parent in another case (b for B), a trailing backslash that still names A\B, names
    // that merely share leading letters (BC, AB), a deleted key that comes back as the parent of
    // F, and returns to keys seen earlier.
    constexpr char text[] =
        "Windows Registry Editor Version 5.00\r\n"
        "[HKEY_LOCAL_MACHINE\\A\\B]\r\n\"v\"=\"1\"\r\n"
        "[HKEY_LOCAL_MACHINE\\A\\B\\C]\r\n"
        "[HKEY_LOCAL_MACHINE\\A\\b\\D]\r\n\"v\"=\"2\"\r\n"
        "[HKEY_LOCAL_MACHINE\\A\\B\\]\r\n\"w\"=\"3\"\r\n"
        "[HKEY_LOCAL_MACHINE\\A\\B\\H]\r\n"
        "[HKEY_LOCAL_MACHINE\\A\\BC]\r\n"
        "[HKEY_LOCAL_MACHINE\\AB]\r\n\"v\"=\"4\"\r\n"
        "[HKEY_LOCAL_MACHINE\\A\\E]\r\n"
        "[-HKEY_LOCAL_MACHINE\\A\\E]\r\n"
        "[HKEY_LOCAL_MACHINE\\A\\E\\F]\r\n"
        "[HKEY_LOCAL_MACHINE\\A\\B\\C]\r\n\"v\"=\"5\"\r\n"
        "[HKEY_LOCAL_MACHINE\\A]\r\n\"v\"=\"6\"\r\n"
        "[HKEY_LOCAL_MACHINE\\A\\B\\C\\G]\r\n";
    RegistryTree tree(RootAcl());
    std::string error;
    ASSERT_TRUE(RegistryFile::ReadKeys(text, "HKEY_LOCAL_MACHINE", &tree, &error)) << error;
    // The root appears although the text has no line for it, and A\B holds both v and w, set under
    // two different key lines.
    EXPECT_EQ(RegistryFile::WriteKeys(tree, "HKEY_LOCAL_MACHINE"),
              "Windows Registry Editor Version 5.00\r\n"
              "\r\n[HKEY_LOCAL_MACHINE]\r\n"
              "\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"v\"=\"6\"\r\n"
              "\r\n[HKEY_LOCAL_MACHINE\\A\\B]\r\n\"v\"=\"1\"\r\n\"w\"=\"3\"\r\n"
              "\r\n[HKEY_LOCAL_MACHINE\\A\\B\\C]\r\n\"v\"=\"5\"\r\n"
              "\r\n[HKEY_LOCAL_MACHINE\\A\\B\\C\\G]\r\n"
              "\r\n[HKEY_LOCAL_MACHINE\\A\\B\\D]\r\n\"v\"=\"2\"\r\n"
              "\r\n[HKEY_LOCAL_MACHINE\\A\\B\\H]\r\n"
              "\r\n[HKEY_LOCAL_MACHINE\\A\\BC]\r\n"
              "\r\n[HKEY_LOCAL_MACHINE\\A\\E]\r\n"
              "\r\n[HKEY_LOCAL_MACHINE\\A\\E\\F]\r\n"
              "\r\n[HKEY_LOCAL_MACHINE\\AB]\r\n\"v\"=\"4\"\r\n"
              "\r\n");
}

TEST(RegistryFileTest, MalformedFilesAreRefusedWithTheLine) {
    // Each text breaks one rule. In the case with "x="1" the name is read as x= up to the second
    // quote, so what follows is 1 and the "=" is reported missing. The dword with nine digits is
    // 0x100000000, one above the largest value allowed.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "line 1: missing header"},
        {"REGEDIT4\r\n", "line 1: missing header"},
        {"Windows Registry Editor Version 5.00\r\n\"x\"=\"1\"\r\n", "line 2: value outside a key"},
        {"Windows Registry Editor Version 5.00\r\n[HKEY_USERS\\A]\r\n",
         "line 2: key outside the root"},
        {"Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINEX]\r\n",
         "line 2: key outside the root"},
        {"Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE\\A\r\n",
         "line 2: unterminated key name"},
        {"Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE\\A\\\\B]\r\n",
         "line 2: empty key name"},
        {"Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE]\r\n\"x=\"1\"\r\n",
         "line 3: missing '='"},
        {"Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE]\r\nx=\"1\"\r\n",
         "line 3: bad value name"},
        {"Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE]\r\n\"x\"=\"1\r\n",
         "line 3: bad value data"},
        {"Windows Registry Editor Version "
         "5.00\r\n[HKEY_LOCAL_MACHINE]\r\n\"x\"=dword:100000000\r\n",
         "line 3: bad value data"},
        {"Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE]\r\n\"x\"=hex:1g\r\n",
         "line 3: bad value data"},
        {"Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE]\r\n\"x\"=hex:123\r\n",
         "line 3: bad value data"},
        {"Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE]\r\n\"x\"=hex:01,\r\n",
         "line 3: bad value data"},
        {"Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE]\r\n\"x\"=hex(z):01\r\n",
         "line 3: bad value data"},
        {"Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE]\r\n\"x\"=text\r\n",
         "line 3: bad value data"},
    };
    for (const Case& c : cases) {
        // A new tree for each case, since a failed read may leave part of the file in it.
        RegistryTree tree(RootAcl());
        std::string error;
        EXPECT_FALSE(RegistryFile::ReadKeys(c.text, "HKEY_LOCAL_MACHINE", &tree, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(RegistryFileTest, EveryTruncationReadsCleanly) {
    const std::string text = kSampleText;
    // The upper bound is included, so the complete text is tried as well as the empty one.
    for (size_t length = 0; length <= text.size(); ++length) {
        RegistryTree tree(RootAcl());
        std::string error;
        // Many cuts still give a valid file, only with less in it: cut after hex:a the value Bin
        // is the single byte 0a. Such a result must survive another write and read.
        if (RegistryFile::ReadKeys(text.substr(0, length), "HKEY_LOCAL_MACHINE", &tree, &error)) {
            // Whatever was read writes out as a file that reads back to the same bytes.
            const std::string written = RegistryFile::WriteKeys(tree, "HKEY_LOCAL_MACHINE");
            RegistryTree again(RootAcl());
            ASSERT_TRUE(RegistryFile::ReadKeys(written, "HKEY_LOCAL_MACHINE", &again, &error))
                << length;
            EXPECT_EQ(RegistryFile::WriteKeys(again, "HKEY_LOCAL_MACHINE"), written) << length;
        } else {
            // A refusal has to come with a message, whatever the place of the cut.
            EXPECT_FALSE(error.empty()) << length;
        }
    }
}

TEST(RegistryFileTest, OnlyListsThatDifferFromTheInheritedOnesAreWritten) {
    RegistryTree tree = SampleTree();
    Acl own;
    ASSERT_TRUE(SddlToAcl("D:(A;;0x20019;;;S-1-5-32-545)", &own));
    // Now zeta no longer has the list it would inherit, so it gets an entry of its own, while
    // Alpha, HARDWARE and SOFTWARE get none.
    tree.Find("SOFTWARE\\zeta")->SetAcl(own);
    const std::string text = RegistryFile::WriteAccessLists(tree, "HKEY_LOCAL_MACHINE");
    EXPECT_EQ(text,
              "Vantrel Registry Access Lists 1.00\r\n"
              "\r\n"
              "[HKEY_LOCAL_MACHINE]\r\n"
              "D:(A;CI;0xf003f;;;S-1-5-32-544)(A;;0x20019;;;S-1-1-0)\r\n"
              "\r\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\zeta]\r\n"
              "D:(A;;0x20019;;;S-1-5-32-545)\r\n"
              "\r\n");

    // Read over a tree whose lists are all different: the file decides again.
    RegistryTree back(Acl{});
    // Passing null for the error is allowed. The keys are made under a root with an empty list, so
    // the lists compared below can come only from the access-list file.
    ASSERT_TRUE(RegistryFile::ReadKeys(kSampleText, "HKEY_LOCAL_MACHINE", &back, nullptr));
    std::string error;
    ASSERT_TRUE(RegistryFile::ReadAccessLists(text, "HKEY_LOCAL_MACHINE", &back, &error)) << error;
    // Keys without an entry must match too: theirs are derived from the root's list in the file,
    // not from the empty one they were made with.
    ExpectSameTree(back.Root(), tree.Root());
    EXPECT_EQ(RegistryFile::WriteAccessLists(back, "HKEY_LOCAL_MACHINE"), text);
}

TEST(RegistryFileTest, MalformedAccessListsAreRefused) {
    // In turn: no header, a list with no key line before it, a list text that SddlToAcl refuses,
    // and a key of another root.
    const char* bad[] = {
        "",
        "Vantrel Registry Access Lists 1.00\r\nD:\r\n",
        "Vantrel Registry Access Lists 1.00\r\n[HKEY_LOCAL_MACHINE]\r\nD:(A;;1;;;S-1-1-0)\r\n",
        "Vantrel Registry Access Lists 1.00\r\n[HKEY_USERS]\r\nD:\r\n",
    };
    for (const char* text : bad) {
        RegistryTree tree(RootAcl());
        std::string error;
        EXPECT_FALSE(RegistryFile::ReadAccessLists(text, "HKEY_LOCAL_MACHINE", &tree, &error))
            << text;
        // The root keeps its list because the tree is not touched until the whole text has been
        // parsed.
        EXPECT_EQ(tree.Root().GetAcl(), RootAcl());
    }
}

}  // namespace
}  // namespace platform

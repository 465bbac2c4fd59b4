/*
 * Each test writes a template file at a Windows path, lets XmlDocument read it, and compares two
 * results: the tree, which DumpXml flattens into one line, and the debug-log lines. ReadXml does
 * all of this for the table-driven tests. Tests that need the document itself, for ParsedWhole, a
 * second Parse or a walk through the elements, construct it on their own and keep it alive while
 * they use the tree. Tests of broken files check both the one logged line and, where it is
 * predictable, the part of the tree that was kept.
 */
#include "framework/templates/XmlDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/testsupport/LogTestSupport.h"
#include "platform/CodePage.h"

namespace {

constexpr char kXmlPath[] = "C:\\Config\\template.xml";

// The element and everything below it in one line: Name(attr=value,...)"text"{child,child}.
std::string DumpXml(const XmlElement* element) {
    // A document that met no start tag returns a null root, which the tables of cases can then
    // expect as the word null.
    if (element == nullptr) {
        return "null";
    }
    std::string dump = element->GetName();
    // The map is sorted by XmlNameLess, so attributes are dumped in name order ignoring case, not
    // in the order of the file.
    XmlElement::Attributes attributes;
    if (element->GetAttributes(attributes) > 0) {
        dump += "(";
        for (const auto& [name, value] : attributes) {
            dump += (dump.back() == '(' ? "" : ",") + name + "=" + value;
        }
        dump += ")";
    }
    if (!element->GetText().empty()) {
        dump += "\"" + element->GetText() + "\"";
    }
    XmlElement::Children children;
    if (element->GetChildren(children) > 0) {
        dump += "{";
        for (const XmlElement* child : children) {
            // Checked here so that every dumped tree also has its parent links verified, although
            // the dump does not show them.
            EXPECT_EQ(child->GetParent(), element) << child->GetName();
            dump += (dump.back() == '{' ? "" : ",") + DumpXml(child);
        }
        dump += "}";
    }
    return dump;
}

class XmlDocumentTest : public logtest::LogTest {
  protected:
    // The dump of the file's tree read in blocks of that size; the document's debug-log lines
    // go to `log`.
    std::string ReadXml(const std::string& content, size_t blockSize = XmlDocument::kBlockSize,
                        std::vector<std::string>* log = nullptr) {
        // Each call overwrites the same file. The log is cleared afterwards, so that what is taken
        // later comes from this reading alone.
        EXPECT_TRUE(WriteFile(kXmlPath, content));
        ClearLog();
        XmlDocument document(kXmlPath, blockSize);
        // The dump is made while the document lives, because the elements are freed with it; the
        // returned string no longer depends on them.
        const std::string dump = DumpXml(document.Parse());
        if (log != nullptr) {
            *log = TakeLog();
        }
        return dump;
    }
};

struct XmlReadCase {
    // Converted to std::string at the call, so it ends at its first zero byte; content with zero
    // bytes needs a test of its own.
    const char* content;
    const char* tree;
};

// Whole files: read without a log line.
const XmlReadCase kXmlReads[] = {
    {"<GUI><Window ID=\"MAIN\"/></GUI>", "GUI{Window(ID=MAIN)}"},
    // One attribute of names that differ in case: the first name, the last value.
    {"<a Id=\"a\" ID=\"b\" x=\"1\"/>", "a(Id=b,x=1)"},
    {"<CAPTION>  Hello  </CAPTION>", "CAPTION\"Hello\""},
    {"<t>a &lt; b &#65;&amp;</t>", "t\"a < b A&\""},
    {"<t>Terms &amp; Conditions</t>", "t\"Terms & Conditions\""},
    // A text over two lines; blanks without a line break stay as they are.
    {"<t>first\n   second</t>", "t\"first second\""},
    {"<t>\r\n  one  two\r\n\t three \r\n</t>", "t\"one  two three\""},
    // The text around and between children is one text.
    {"<a>x<b>in</b>y\n<c/>  z</a>", "a\"xy z\"{b\"in\",c}"},
    {"<a>\n   \n</a>", "a"},
    {"<a><![CDATA[ <raw> ]]></a>", "a\"<raw>\""},
    // Declarations, comments and processing instructions are not kept.
    {"<?xml version=\"1.0\"?>\n<!-- note --><GUI><?pi x?><!--c--><W/></GUI>\n", "GUI{W}"},
    {"<T>Gr\xC3\xBC\xC3\x9F"
     "e</T>",
     "T\"Gr\xC3\xBC\xC3\x9F"
     "e\""},
    {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><T>Gr\xFC\xDF"
     "e</T>",
     "T\"Gr\xC3\xBC\xC3\x9F"
     "e\""},
};

TEST_F(XmlDocumentTest, AWholeFileGivesItsTree) {
    for (const XmlReadCase& c : kXmlReads) {
        std::vector<std::string> log;
        EXPECT_EQ(ReadXml(c.content, XmlDocument::kBlockSize, &log), c.tree) << c.content;
        // The message is only evaluated when the check fails, which is when the log has a first
        // line to show.
        EXPECT_TRUE(log.empty()) << c.content << ": " << log.front();
    }
}

TEST_F(XmlDocumentTest, AttributesAreFoundInAnyCase) {
    ASSERT_TRUE(WriteFile(kXmlPath, "<GUI><Window ID=\"MAIN\" Size=\"1\"/></GUI>"));
    XmlDocument document(kXmlPath);
    const XmlElement* root = document.Parse();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(document.ParsedWhole());
    XmlElement::Children children;
    // An ASSERT, because the lines below index the list and would read past its end if the child
    // were missing.
    ASSERT_EQ(root->GetChildren(children), 1);
    CStdStr value;
    EXPECT_TRUE(children[0]->FindAttribute("id", value));
    EXPECT_EQ(value, "MAIN");
    XmlElement::Attributes attributes;
    ASSERT_EQ(children[0]->GetAttributes(attributes), 2);
    // The copied map keeps the comparison of names, so SIZE finds the attribute written as Size. A
    // missing name would be inserted with an empty value and fail the comparison.
    EXPECT_EQ(attributes["SIZE"], "1");
    // ID is a prefix of IDs, but the whole name has to match.
    EXPECT_FALSE(children[0]->FindAttribute("IDs", value));
    // A second Parse reads nothing and gives the same root.
    EXPECT_EQ(document.Parse(), root);
}

TEST_F(XmlDocumentTest, AUtf16FileWithItsMarkIsRead) {
    const std::string text =
        "<GUI><T>Gr\xC3\xBC\xC3\x9F"
        "e</T></GUI>";
    // The bytes FF FE are the little-endian mark of UTF-16. The file has no XML declaration, so
    // the mark alone tells expat the encoding, and the text must still come out as UTF-8.
    EXPECT_EQ(ReadXml("\xFF\xFE" + platform::AnsiToUtf16Le(text)),
              "GUI{T\"Gr\xC3\xBC\xC3\x9F"
              "e\"}");
}

TEST_F(XmlDocumentTest, TheBlocksOfTheReadDoNotChangeTheTree) {
    // About 5 KB whose texts, entities and tags fall across every block boundary.
    std::string content = "<GUI>\n";
    for (int i = 0; content.size() < 5000; ++i) {
        content += "  <Button ID=\"Button" + std::to_string(i) + "\" Kind=\"a&amp;b\">\n";
        content += "    <CAPTION>  Terms &amp; Conditions\n     of use " + std::to_string(i) +
                   " &lt;here&gt;</CAPTION>\n  </Button>\n";
    }
    content += "</GUI>\n";
    // A block one byte larger than the file takes it in a single read, so no token is split; this
    // tree is the reference for the small blocks.
    const std::string whole = ReadXml(content, content.size() + 1);
    // Without this check, all readings could agree on the same wrong text. It also covers the
    // clean-up: the blanks in front go, and the line break with the five blanks after it becomes
    // one blank.
    EXPECT_NE(whole.find("CAPTION\"Terms & Conditions of use 0 <here>\""), std::string::npos);
    // Blocks of one byte split every tag and entity at every place, and those of seven drift
    // against the repeating lines.
    for (size_t blockSize : {1u, 7u, 1024u}) {
        EXPECT_EQ(ReadXml(content, blockSize), whole) << blockSize;
    }
}

struct XmlFaultCase {
    const char* content;
    const char* tree;
    const char* line;  // after "XmlDocument::Load: <path>: "
};

// Columns point at the place where expat gave up. In the first case the GUI tag takes 5 columns
// and the Window tag 18, so the cut tag starts at 24. When the input just ends, the position is
// one past the last character: 9 after the 8 of the second case. A mismatched end tag is reported
// at its name, after the two characters that open it.
const XmlFaultCase kXmlFaults[] = {
    // Cut inside a tag, and right after two start tags.
    {"<GUI><Window ID=\"MAIN\"><Butt", "GUI{Window(ID=MAIN)}", "line 1, column 24: unclosed token"},
    {"<GUI>\n<Window>", "GUI{Window}", "line 2, column 9: no element found"},
    {"<GUI><Window ID=\"A\"/>\n <Oops x=1/></GUI>", "GUI{Window(ID=A)}",
     "line 2, column 10: not well-formed (invalid token)"},
    {"<GUI><Window>text</GUI>", "GUI{Window\"text\"}", "line 1, column 20: mismatched tag"},
    {"", "null", "line 1, column 1: no element found"},
    {"  \n\n", "null", "line 3, column 1: no element found"},
    {"<a>x</a><b/>", "a\"x\"", "line 1, column 9: junk after document element"},
};

TEST_F(XmlDocumentTest, AFaultKeepsTheTreeReadSoFarAndLogsWhere) {
    const std::string prefix = std::string("XmlDocument::Load: ") + kXmlPath + ": ";
    for (const XmlFaultCase& c : kXmlFaults) {
        std::vector<std::string> log;
        EXPECT_EQ(ReadXml(c.content, XmlDocument::kBlockSize, &log), c.tree) << c.content;
        // Comparing the whole list also fails on a second line, so one fault must not be logged
        // twice.
        EXPECT_EQ(log, std::vector<std::string>{prefix + c.line}) << c.content;
    }
}

TEST_F(XmlDocumentTest, NoFileGivesNoTreeAndNoLine) {
    ASSERT_TRUE(MakeDirs("C:\\Config\\folder.xml"));
    for (const char* path : {"C:\\Config\\missing.xml", "C:\\Config\\folder.xml", ""}) {
        ClearLog();
        XmlDocument document(path);
        EXPECT_EQ(document.Parse(), nullptr) << path;
        EXPECT_FALSE(document.ParsedWhole()) << path;
        EXPECT_TRUE(TakeLog().empty()) << path;
    }
}

TEST_F(XmlDocumentTest, TheFileIsFoundIgnoringCase) {
    // Written as Config and Main.XML but opened as CONFIG and main.xml, so folder and file name
    // both have to be resolved ignoring case.
    ASSERT_TRUE(WriteFile("C:\\Config\\Main.XML", "<GUI/>"));
    XmlDocument document("c:\\CONFIG\\main.xml");
    EXPECT_EQ(DumpXml(document.Parse()), "GUI");
}

// Ends with the one line of a fault that begins with `start` and ends with `end`.
void ExpectOneXmlFault(const std::vector<std::string>& log, const std::string& start,
                       const std::string& end) {
    // A failed ASSERT leaves only this helper, not the calling test; it keeps the lines below from
    // indexing an empty list.
    ASSERT_EQ(log.size(), 1u);
    // A backward search from position 0 can match only there, which makes it a test for the
    // beginning of the line.
    EXPECT_EQ(log[0].rfind(start, 0), 0u) << log[0];
    // The minimum keeps the unsigned subtraction from wrapping when the line is shorter than the
    // expected end. An empty end compares two empty strings and so accepts every reason.
    EXPECT_EQ(log[0].substr(log[0].size() - std::min(end.size(), log[0].size())), end) << log[0];
}

TEST_F(XmlDocumentTest, RandomBytesEndWithALine) {
    std::mt19937 random(43);
    std::string bytes(4096, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random());
    }
    std::vector<std::string> log;
    ReadXml(bytes, XmlDocument::kBlockSize, &log);
    ExpectOneXmlFault(log, std::string("XmlDocument::Load: ") + kXmlPath + ": line 1, column ", "");
}

TEST_F(XmlDocumentTest, NestingBeyondTheLimitEndsTheRead) {
    const auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) {
            text += "<a>";
        }
        for (int i = 0; i < depth; ++i) {
            text += "</a>";
        }
        return text;
    };
    std::vector<std::string> log;
    // Exactly the limit is still allowed and must leave no log line.
    ReadXml(nested(XmlDocument::kMaxDepth), XmlDocument::kBlockSize, &log);
    EXPECT_TRUE(log.empty());

    ASSERT_TRUE(WriteFile(kXmlPath, nested(10000)));
    ClearLog();
    XmlDocument document(kXmlPath);
    const XmlElement* element = document.Parse();
    EXPECT_FALSE(document.ParsedWhole());
    int depth = 0;
    XmlElement::Children children;
    // Each element has at most one child, so following the first child walks the chain down, and
    // depth counts the elements passed until none is left.
    for (; element != nullptr; ++depth) {
        element = element->GetChildren(children) > 0 ? children[0] : nullptr;
    }
    // The element that breaks the limit is not kept, so the chain ends with the last one allowed.
    EXPECT_EQ(depth, XmlDocument::kMaxDepth);
    ExpectOneXmlFault(TakeLog(),
                      std::string("XmlDocument::Load: ") + kXmlPath + ": line 1, column ",
                      ": elements are nested more than 1000 deep");
}

TEST_F(XmlDocumentTest, AFileBeyondTheSizeLimitEndsTheRead) {
    // One attribute of 100 MB.
    ASSERT_TRUE(MakeDirs("C:\\Config"));
    {
        // Written in pieces of 1 MB, so that the test never holds the 100 MB in memory. The block
        // around the stream closes it, and so flushes the file, before the document reads.
        std::ofstream out(HostPath(kXmlPath), std::ios::binary);
        out << "<GUI><Window ID=\"";
        const std::string chunk(1 << 20, 'x');
        for (int i = 0; i < 100; ++i) {
            out << chunk;
        }
        out << "\"/></GUI>";
        ASSERT_TRUE(out.good());
    }
    XmlDocument document(kXmlPath);
    // The start tag of Window is still unfinished when the limit of 16 MB is reached, so its
    // handler never ran and only the root is in the tree.
    EXPECT_EQ(DumpXml(document.Parse()), "GUI");
    ExpectOneXmlFault(TakeLog(),
                      std::string("XmlDocument::Load: ") + kXmlPath + ": line 1, column ",
                      ": the file is larger than 16777216 bytes");
}

TEST_F(XmlDocumentTest, MultipliedEntitiesEndWithALine) {
    std::string content = "<!DOCTYPE a [<!ENTITY e0 \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\">";
    // Each entity refers eight times to the one before, so e11 stands for 8 to the power of 11
    // copies of e0, more than eight billion, from a file under 1 KB.
    for (int i = 1; i < 12; ++i) {
        content += "<!ENTITY e" + std::to_string(i) + " \"";
        for (int j = 0; j < 8; ++j) {
            content += "&e" + std::to_string(i - 1) + ";";
        }
        content += "\">";
    }
    content += "]><a>&e11;</a>";
    std::vector<std::string> log;
    ReadXml(content, XmlDocument::kBlockSize, &log);
    // The expected reason is expat's own wording: its limit on amplification ends the parse before
    // the document's kMaxKeptBytes does.
    ExpectOneXmlFault(log, std::string("XmlDocument::Load: ") + kXmlPath + ": line 1, column ",
                      ": limit on input amplification factor (from DTD and entities) breached");
}

}  // namespace

// XmlDocument: one GUI template file read into a tree of XmlElements with expat.
//
// The tree keeps elements, their attributes and their text; comments, processing instructions,
// declarations and positions are not kept, and namespaces are not processed. The document's own
// declaration or byte-order mark chooses the encoding (UTF-8 otherwise); names, values and texts
// are kept as UTF-8, as expat gives them.
//
// An element's text is all character data directly inside it, also the pieces between its child
// elements, joined as they come (an entity reference counts as the character it stands for) and
// then cleaned up once: white space (blank, tab, line break) at both ends goes, and inside, a run
// of white space that holds a line break becomes one blank. So "Terms &amp; Conditions" reads
// "Terms & Conditions" and a caption written over two lines reads "first second". (expat gives
// every line break of the file as a line feed; a carriage return written as "&#13;" is kept.)
//
// The file is read through the machine's path resolution (letter case ignored) and handed to
// expat in blocks of kBlockSize bytes; the last call tells expat that the input ends, so a file
// cut short is an error like any other. A fault in the file (expat's, or a limit below) ends the
// reading with one debug-log line
//   XmlDocument::Load: <path>: line <L>, column <C>: <what is wrong>
// (the column counted from 1), and the tree read up to the fault is kept: its root is returned as
// for a whole file. A missing file, or a folder, gives no tree and no line: the caller says what
// the file was for.
//
// Limits, so that no file can make the program run out of stack or memory: a file of more than
// kMaxFileBytes, elements nested more than kMaxDepth deep, and more than kMaxKeptBytes of names,
// values and texts (which entity declarations could multiply) are faults.
//
// Ownership: the document owns every element of its tree and frees them with itself; the tree
// never changes after Parse. Use: construct with the path, Parse once, read the tree, destroy.
// One thread at a time; the handlers run inside Parse on the calling thread.
#pragma once

#include <expat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>

#include "core/CStdStr.h"
#include "framework/templates/XmlElement.h"

class XmlDocument {
  public:
    // NOTE: expat scans an unfinished token again from its start at every block, so a block of
    // a few bytes would make a long tag cost the square of its length (a 16 MB tag of 1 KB
    // blocks: over a minute). A power of two, so that the blocks end where kMaxFileBytes does.
    static constexpr size_t kBlockSize = 64 * 1024;
    static constexpr uint64_t kMaxFileBytes = 16u << 20;
    static constexpr int kMaxDepth = 1000;
    static constexpr uint64_t kMaxKeptBytes = 64u << 20;

    // Stores the path and prepares the parser (CreateParser); opens nothing. blockSize (0: the
    // default) is how many bytes each read hands to expat, at most kMaxFileBytes + 1.
    explicit XmlDocument(const CStdStr& fileName, size_t blockSize = kBlockSize);
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Stores the path and makes a new expat parser with the three handlers, freeing one made
    // before. False, with no parser, when expat gives none. Called by the constructor; a caller
    // that calls it again does so before Parse.
    bool CreateParser(const CStdStr& fileName);

    // Reads the file into the tree and returns its root element, which the document keeps owning;
    // null when there is no parser, no path or no file, or no start tag was read. A second call
    // reads nothing and returns the same root.
    XmlElement* Parse();

    // True when Parse read the whole file and found no fault in it.
    bool ParsedWhole() const { return parsedWhole_; }

    // expat's handlers; the user data is the document.
    static void XMLCALL OnStartElement(void* userData, const XML_Char* name,
                                       const XML_Char** attributes);
    static void XMLCALL OnEndElement(void* userData, const XML_Char* name);
    static void XMLCALL OnCharacterData(void* userData, const XML_Char* characters, int length);

  private:
    struct ParserFree {
        void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
    };

    // Feeds the open file to the parser; false after a fault (logged).
    bool Load(std::FILE* file);
    // Ends the parse from inside a handler for a limit the file broke.
    void Stop(const CStdStr& reason);
    // Writes the line of a fault at the parser's position, or at the position where Stop was
    // called.
    void LogFault(const CStdStr& what) const;
    // Counts bytes kept in the tree; stops the parse when there are too many.
    bool Keep(size_t bytes);
    // Cleans up the element's joined character data (see above).
    static void FinishText(XmlElement& element);

    CStdStr fileName_;
    size_t blockSize_;
    std::unique_ptr<XML_ParserStruct, ParserFree> parser_;
    // Every element of the tree, in the order of their start tags (the root first). A deque:
    // elements stay where they are made while later ones are added, and come in few allocations.
    std::deque<XmlElement> elements_;
    // The element whose end tag is still to come; null outside the root.
    XmlElement* current_ = nullptr;
    XmlElement* root_ = nullptr;
    bool ready_ = false;
    bool parsed_ = false;
    bool parsedWhole_ = false;
    int depth_ = 0;
    uint64_t keptBytes_ = 0;
    // Set by Stop: why and where the parse was ended.
    bool stopped_ = false;
    CStdStr stopReason_;
    uint64_t stopLine_ = 0;
    uint64_t stopColumn_ = 0;
};

// Files and texts of the XML documents: the guarded load of a file the user
// names, the replace-by-rename save, printing to a stream, and the form in
// which a text is put into a document.
#ifndef SATLINK_XML_XMLFILE_H
#define SATLINK_XML_XMLFILE_H

#include <cstddef>
#include <cstdio>
#include <string>

class TiXmlDocument;

// The largest file a load reads, and the deepest element nesting it parses.
constexpr size_t XML_MAX_FILE_SIZE = 1024 * 1024;
constexpr int XML_MAX_DEPTH = 64;

// Loads `fileName` into `document`: only a regular file of at most
// XML_MAX_FILE_SIZE bytes, without NUL bytes, whose elements nest at most
// XML_MAX_DEPTH deep, and that parses as XML. A directory, a pipe or a device
// is refused without blocking. False for every refusal.
bool loadXmlFile(const std::string& fileName, TiXmlDocument& document);
// Parses `text` (without NUL bytes) into `document`; true without a parse
// error. The parser never reads past the bytes of the text's buffer.
bool parseXmlText(const std::string& text, TiXmlDocument& document);

// Saves `document` in the printed form under `fileName`: written to a new
// file in the same folder, every write and the close checked, then renamed
// over `fileName`, but only where `fileName` is missing or a regular file. A
// symbolic link is followed to its final target, which is replaced in the
// same way (the link stays a link); a device, FIFO, socket or directory is
// refused. An existing file keeps its permission bits. On false the old file
// (if any) is untouched and no temporary file is left.
bool saveXmlFile(const TiXmlDocument& document, const std::string& fileName);

// Prints `document` to `stream` and flushes it; false on a write error.
bool printXml(const TiXmlDocument& document, std::FILE* stream);

// True when the markup of `text` is plain enough to be measured (tags with
// quoted attribute values, comments, CDATA sections, declarations and
// processing instructions) and its elements nest at most `maxDepth` deep.
// Stricter than the XML parser, so the parser never nests deeper.
bool xmlNestingWithin(const std::string& text, int maxDepth);

// `text` as it goes into a document so that any XML parser reads the document
// back: control characters (below 0x20, and 0x7F) and bytes that are not
// valid UTF-8 become '?', and an "&#x" that the printer would pass through as
// a character reference loses its "&".
std::string xmlSafeText(const std::string& text);

#endif

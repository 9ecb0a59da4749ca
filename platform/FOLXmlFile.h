#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

class TiXmlDocument;

// Loads an XML file (UTF-8) into a TinyXML document.
//
// The library's white-space condensing is one process-wide switch; this is the one place
// that changes it, under a lock held for the whole parse, so readers that want different
// settings can run on several threads. Every reader of the suite parses through here.
//
// The text parsed is the file up to its first zero byte, its line ends turned into LF.
// Before parsing, the file's size and element nesting are bounded: the library parses
// and frees elements recursively, so hostile nesting could otherwise exhaust the stack.
// Text that is not valid UTF-8 is refused before parsing too.
// On failure returns false and fills error with a text naming the file and, where the
// library knows it, the line and column.
bool FOLLoadXmlFile(TiXmlDocument& document, const std::filesystem::path& file, bool condenseWhiteSpace,
                    std::string* error = nullptr);
// The same for text already in memory; name stands for the file in error texts.
bool FOLParseXmlText(TiXmlDocument& document, const std::string& text, const std::string& name,
                     bool condenseWhiteSpace, std::string* error = nullptr);

// Saves the document as the library prints it to a file, followed by the bytes of tail
// (a page file's preview block), so that the previous file survives a failed write: the
// text goes to a temporary file that replaces the target only when all of it was
// written. False, with error naming the file, on any failure.
bool FOLSaveXmlFile(const TiXmlDocument& document, const std::filesystem::path& file,
                    const std::string& tail = {}, std::string* error = nullptr);
// The document as the library prints it to a file (declaration, one element per line,
// four spaces of indentation per level).
std::string FOLXmlDocumentText(const TiXmlDocument& document);
// Writes the bytes through a temporary file that replaces the target only when all of
// them were written; false, with error naming the file, otherwise.
bool FOLWriteFileSafely(const std::filesystem::path& file, const std::string& bytes, std::string* error = nullptr);

inline constexpr int kFOLXmlMaxDepth = 256;
inline constexpr std::uintmax_t kFOLXmlMaxFileSize = 64u * 1024 * 1024;

// The deepest element nesting the library reaches parsing the text (up to its first zero
// byte): the text is walked with the parser's own rules for comments, CDATA, declarations,
// quoted values and entities, so nothing the parser reads as a tag is hidden from the
// count. Stops counting once the limit is exceeded.
int FOLXmlNestingDepth(const std::string& text, int limit = kFOLXmlMaxDepth);
// The text up to its first zero byte, with CR LF and lone CR turned into LF.
std::string FOLXmlWithLineFeeds(const std::string& text);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values
// above U+10FFFF).
bool FOLIsValidUtf8(const char* text);
// The first byte of the zero-terminated text that does not begin a valid sequence; null
// when the whole text is valid.
const char* FOLFirstInvalidUtf8(const char* text);

#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Path and plain file helpers shared by the thumbnail lists and the thumbnail cache.
// Paths use "/" as separator; byte-string paths are zero-terminated UTF-8. Functions with
// a text result both return it and store it in their out argument.

// The extension of the path's last component (after its last "."), "" when none.
std::string FindExtensionThm(const std::string& path, std::string& out);
// The path without its last component.
std::string GetFilePathEx(const std::string& path, std::string& out);
// out = the last component; false (out emptied) when the path has no "/", or the
// component is empty.
bool GetFileNameEx(const std::string& path, std::string& out);
// folder + "/" + the last component of name.
std::string PathCombine(std::string& out, const std::string& folder, const std::string& name);
// The path with every "/" turned into "_": one flat file name made from a folder path.
// Not one-to-one ("/a_b" and "/a/b" meet); cache files use ThumbCache's own naming.
std::string ConvertPath(const std::string& path, const std::string& unused = std::string());
// Upper-cases every byte in place with the C library's single-byte rule; returns 0.
int ConvertToUpperCase(char* text);
// The same on a copy.
std::string ConvertToUpperCase(const std::string& text);
// The file's size in bytes; 0 for a null path or a file whose status cannot be read.
uint64_t GetFileSize(const char* path);
// True when the path lies on a network file system; false otherwise and on any failure.
bool PathIsUNC(const std::string& path);

// Opens for binary reading ("rb"), or reading and writing ("rb+") with bUpdate. A missing
// file is created empty ("wb+") only with bUpdate; an existing file is never truncated.
FILE* openfile(const char* path, bool bUpdate);
// Closes a stream; the close result, 0 for null.
int closefile(FILE* file);
// Reads up to length bytes and stores the count read; 0 when something was read (or
// nothing was asked / no stream, count untouched), else the stream's error indicator.
int readfile(FILE* file, void* buffer, size_t length, size_t* count);
// True when the stream is open and all length bytes were written.
bool writefile(FILE* file, const void* data, size_t length);

#pragma once
#include <string>
#include <utility>
#include <vector>

// INI-file access with the behaviour programs expect of the platform's private-profile
// functions: section and key names compare without regard to ASCII case; a missing file reads
// as empty and is created by the first write; a write keeps everything else in the file
// (other sections and keys, comments, blank lines, order, line endings, a UTF-8 byte-order
// mark at the start) and replaces the file atomically, so a crash never leaves a
// half-written profile behind.
// NOTE: on Windows these are the platform's own functions (win32/Profile.cpp), so the file
// is written the platform's way: lines end in CR LF, the file is rewritten in place, and
// blank lines and integer reading follow the platform. Elsewhere Profile.cpp behaves as said.

// The value of [strSection] strKey, or strDefault when the file, section or key is absent.
// Surrounding blanks are dropped, and one pair of matching quotes around the value.
std::string ProfileGetString(const std::string& strSection, const std::string& strKey,
                             const std::string& strDefault, const std::string& strFile);

// The value as an integer, or nDefault when the key is absent or its value empty. Otherwise
// the platform's reading: leading blanks, an optional sign, an optional 0x/0o/0b prefix, then
// digits up to the first other character; no digits gives 0; overflow wraps at 32 bits.
int ProfileGetInt(const std::string& strSection, const std::string& strKey, int nDefault,
                  const std::string& strFile);

// Sets [strSection] strKey = strValue, adding the section at the end of the file and the key
// at the end of its section when missing. Returns false when the file could not be written;
// the old file is then unchanged. Values holding CR or LF are refused: they would add lines.
bool ProfileWriteString(const std::string& strSection, const std::string& strKey,
                        const std::string& strValue, const std::string& strFile);

// Sets several keys of [strSection] at once, in the given order, each as ProfileWriteString
// would: one replacement of the file, so after a crash the file holds all the new values or
// all the old ones. False (nothing written) when any value holds CR or LF, or the file could
// not be written; a read-only file is not written.
using CProfileEntry = std::pair<std::string, std::string>; // key, value
bool ProfileWriteSection(const std::string& strSection, const std::vector<CProfileEntry>& entries,
                         const std::string& strFile);

// Whether the file exists (readable or not).
bool ProfileExists(const std::string& strFile);

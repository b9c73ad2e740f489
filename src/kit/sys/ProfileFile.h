#pragma once
#include <string>
#include <string_view>

// The file underneath the kit's own INI code (Profile.cpp): reading the whole file, and
// replacing it whole. Back ends: posix/ProfileFile.cpp.

// The file's bytes; false (and nothing) when it is missing or unreadable.
bool ReadProfileFile(const std::string& strFile, std::string& strContent);

// Replaces the file's content in one step, so that a crash at any moment leaves either the
// old content or the new, never a mix: the new content is written to a temporary file beside
// the file, flushed to the disk, and renamed over it. A file that is a symbolic link is
// written through the link (the link stays). A read-only file is not replaced: false, as the
// platform's profile functions fail on one. Temporary files that a crash left behind are
// removed. False when anything failed; the old file is then unchanged.
bool ReplaceProfileFile(const std::string& strFile, std::string_view content);

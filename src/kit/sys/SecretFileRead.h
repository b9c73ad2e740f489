#pragma once
// The read loop of every platform's ReadSecretFile (FileAccess.h), in SecretFileRead.cpp: only
// opening the file and one read are the platform's own.
#include <cstddef>
#include <functional>

#include "kit/sys/Secret.h"

// One read of an open file into pBuffer: the bytes read (at most nLength), 0 at its end, or
// -1 when the read failed.
using SecretFileReadSome = std::function<long long(char* pBuffer, std::size_t nLength)>;

// Reads an open file to its end into text's own block, which starts one byte larger than
// nSize (the file's size as far as known) and doubles should the file grow meanwhile. False,
// with text empty, when a read failed.
bool ReadWholeSecretFile(CSecret& text, std::size_t nSize, const SecretFileReadSome& readSome);

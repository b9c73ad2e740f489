#pragma once
#include <cstddef>
#include <cstdint>

// The fuzz build's socket back end (fuzz/AsyncSocket.cpp): every CAsyncSocket is a stand-in
// connected to one scripted server, whose bytes come from the fuzzer's input. Once they are
// used up the server has closed.
//
// Two kinds of server. The unruly one (bByCommand false) sends its bytes whenever asked, in
// pieces whose sizes, the moments where nothing is there yet and the sends it takes only in
// part a generator seeded with nSeed decides. The orderly one (bByCommand true) answers
// command by command: its bytes are cut into replies at each STANDIN_NEXT_REPLY byte (which is
// never sent); the first part, the greeting, comes at once, and each later part once the
// program has sent one more whole command line. A new connection drops what the old one was
// sent and had not read, and its greeting is the next part. Pieces still come in random
// sizes, but nothing else is left to chance, so a seed can walk the program through a whole
// session.
//
// Either way every byte the program sends is checked as it comes: command lines end in CR LF,
// hold no other CR, LF or zero byte, and start with an NNTP command word; anything else is a
// command injected by server text, and the process aborts.
constexpr std::uint8_t STANDIN_NEXT_REPLY = 0x1E; // ASCII's record separator

void StandInSetServerBytes(const std::uint8_t* pData, std::size_t nSize, std::uint32_t nSeed,
                           bool bByCommand = false);

// Everything the program sent since StandInSetServerBytes.
std::size_t StandInSentBytes();

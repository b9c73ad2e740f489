#pragma once
#include <cstddef>
#include <cstdint>

// The fuzz build's socket back end (fuzz/AsyncSocket.cpp): every CAsyncSocket is a stand-in
// connected to one scripted server, whose bytes come from the fuzzer's input. Receive hands
// them over in pieces whose sizes, and the moments where nothing is there yet, a generator
// seeded with nSeed decides; once they are used up the server has closed.
void StandInSetServerBytes(const std::uint8_t* pData, std::size_t nSize, std::uint32_t nSeed);

// Everything the program sent since StandInSetServerBytes.
std::size_t StandInSentBytes();

#pragma once
// The webcast datagram: one chunk of at most 1050 bytes of a text, framed
// so that a receiver can put the text together again:
//   0x01, number (from 1) and count as "%03d", 0x02, the chunk, 0x03, the sum
//   of the chunk's bytes modulo 256 as "%02X", 0x04.
// An empty text is one datagram with an empty chunk.

#include <string>
#include <vector>

constexpr size_t kWebCastChunk = 1050;
// Three digits hold the number and the count.
constexpr size_t kWebCastMaxChunks = 999;

// The datagrams of a text, in order. False (and none) when the text would
// need more than 999.
bool BuildWebCastDatagrams(const std::string& text, std::vector<std::string>& datagrams);

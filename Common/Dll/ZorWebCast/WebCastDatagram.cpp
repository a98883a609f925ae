/*
 * Splits a text into numbered, checksummed datagrams in the frame the header describes, each built
 * in one pass over its chunk.
 */
#include "Common/Dll/ZorWebCast/WebCastDatagram.h"

#include <algorithm>

#include "Platform/Format.h"

bool BuildWebCastDatagrams(const std::string& text, std::vector<std::string>& datagrams) {
    datagrams.clear();
    // Ceiling division, but an empty text still gives one datagram: 1050 bytes give 1 datagram,
    // 1051 give 2, and 1,049,951 give 1000, which is refused.
    const size_t count = text.empty() ? 1 : (text.size() + kWebCastChunk - 1) / kWebCastChunk;
    if (count > kWebCastMaxChunks) return false;
    datagrams.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t from = i * kWebCastChunk;
        const size_t n = std::min(kWebCastChunk, text.size() - from);
        unsigned sum = 0;
        for (size_t k = from; k < from + n; ++k) sum += static_cast<unsigned char>(text[k]);
        std::string d;
        d.reserve(n + 12);
        d += '\x01';
        d += Format("%03zu%03zu", i + 1, count);
        d += '\x02';
        d.append(text, from, n);
        d += '\x03';
        // Only the low byte of the sum is framed, as two uppercase hex digits.
        d += Format("%02X", sum % 256);
        d += '\x04';
        datagrams.push_back(std::move(d));
    }
    return true;
}

#include "kestrum/win32/PngFile.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

std::uint32_t GetBE(const std::vector<std::uint8_t>& bytes, std::size_t nAt)
{
    return (std::uint32_t{bytes[nAt]} << 24) | (std::uint32_t{bytes[nAt + 1]} << 16) |
           (std::uint32_t{bytes[nAt + 2]} << 8) | std::uint32_t{bytes[nAt + 3]};
}

int Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

} // namespace

bool ReadPngFile(const std::string& strFile, CPngFile& png, std::string& strError)
{
    std::ifstream in(strFile, std::ios::binary);
    if (!in) {
        strError = strFile + ": cannot be read";
        return false;
    }
    png.m_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const std::vector<std::uint8_t>& bytes = png.m_bytes;
    static const std::uint8_t s_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || !std::equal(s_signature, s_signature + 8, bytes.begin())) {
        strError = strFile + ": not a PNG file";
        return false;
    }
    // The chunks: IHDR first, the IDATs, IEND.
    std::vector<std::uint8_t> compressed;
    bool bHeader = false;
    for (std::size_t nAt = 8; nAt + 12 <= bytes.size();) {
        const std::uint32_t nLength = GetBE(bytes, nAt);
        if (nLength > bytes.size() - nAt - 12) {
            strError = strFile + ": a chunk runs past the end";
            return false;
        }
        const std::string strType(bytes.begin() + static_cast<std::ptrdiff_t>(nAt + 4),
                                  bytes.begin() + static_cast<std::ptrdiff_t>(nAt + 8));
        const std::size_t nData = nAt + 8;
        if (strType == "IHDR" && nLength == 13) {
            png.m_nWidth = static_cast<int>(GetBE(bytes, nData));
            png.m_nHeight = static_cast<int>(GetBE(bytes, nData + 4));
            // 8 bits, colour type 6 (RGBA), deflate, adaptive filters, no interlacing.
            if (bytes[nData + 8] != 8 || bytes[nData + 9] != 6 || bytes[nData + 10] != 0 || bytes[nData + 11] != 0 ||
                bytes[nData + 12] != 0 || png.m_nWidth <= 0 || png.m_nHeight <= 0 || png.m_nWidth > 1024 ||
                png.m_nHeight > 1024) {
                strError = strFile + ": not an 8-bit RGBA PNG without interlacing";
                return false;
            }
            bHeader = true;
        } else if (strType == "IDAT") {
            compressed.insert(compressed.end(), bytes.begin() + static_cast<std::ptrdiff_t>(nData),
                              bytes.begin() + static_cast<std::ptrdiff_t>(nData + nLength));
        }
        nAt = nData + nLength + 4;
    }
    if (!bHeader) {
        strError = strFile + ": no image header";
        return false;
    }

    const std::size_t nStride = static_cast<std::size_t>(png.m_nWidth) * 4;
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(png.m_nHeight) * (nStride + 1));
    uLongf nRaw = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &nRaw, compressed.data(), static_cast<uLong>(compressed.size())) != Z_OK ||
        nRaw != raw.size()) {
        strError = strFile + ": damaged image data";
        return false;
    }
    // Undo each row's filter against the row above (zero above the first) and the pixel left.
    std::vector<std::uint8_t> previous(nStride, 0), row(nStride);
    png.m_pixels.resize(static_cast<std::size_t>(png.m_nWidth) * static_cast<std::size_t>(png.m_nHeight));
    for (int y = 0; y < png.m_nHeight; ++y) {
        const std::uint8_t* pIn = raw.data() + static_cast<std::size_t>(y) * (nStride + 1);
        const int nFilter = pIn[0];
        for (std::size_t i = 0; i < nStride; ++i) {
            const int a = i >= 4 ? row[i - 4] : 0, b = previous[i], c = i >= 4 ? previous[i - 4] : 0;
            int nPredicted = 0;
            switch (nFilter) {
            case 0: nPredicted = 0; break;
            case 1: nPredicted = a; break;
            case 2: nPredicted = b; break;
            case 3: nPredicted = (a + b) / 2; break;
            case 4: nPredicted = Paeth(a, b, c); break;
            default: strError = strFile + ": unknown row filter"; return false;
            }
            row[i] = static_cast<std::uint8_t>(pIn[1 + i] + nPredicted);
        }
        for (int x = 0; x < png.m_nWidth; ++x) {
            const std::uint8_t* p = row.data() + static_cast<std::size_t>(x) * 4;
            png.m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(png.m_nWidth) + static_cast<std::size_t>(x)] =
                (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
        }
        previous.swap(row);
    }
    return true;
}

// Build tool, run on the build machine: writes the program's icon (resource 128 of its
// resource table) as a Windows .ico file holding the 32 x 32 art and a 16 x 16 reduction, both
// 32-bit with alpha, for the executable's icon resource. The icon stays drawn once, in code.
//
//     make_ico_file OUTPUT.ico ICON-NUMBER
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "kestrum/Resources.h"

namespace {

using CPixels = std::vector<std::uint32_t>; // 0xAARRGGBB, rows top to bottom

// Halves an image by averaging each 2 x 2 block, colours weighted by their alpha.
CPixels Halve(const CPixels& pixels, int nSize)
{
    const int nHalf = nSize / 2;
    CPixels half(static_cast<std::size_t>(nHalf * nHalf));
    for (int y = 0; y < nHalf; ++y) {
        for (int x = 0; x < nHalf; ++x) {
            std::uint32_t nAlpha = 0, nRed = 0, nGreen = 0, nBlue = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const std::uint32_t argb = pixels[static_cast<std::size_t>((2 * y + dy) * nSize + 2 * x + dx)];
                    const std::uint32_t a = argb >> 24;
                    nAlpha += a;
                    nRed += ((argb >> 16) & 0xFF) * a;
                    nGreen += ((argb >> 8) & 0xFF) * a;
                    nBlue += (argb & 0xFF) * a;
                }
            }
            std::uint32_t argb = 0;
            if (nAlpha != 0)
                argb = ((nAlpha / 4) << 24) | ((nRed / nAlpha) << 16) | ((nGreen / nAlpha) << 8) | (nBlue / nAlpha);
            half[static_cast<std::size_t>(y * nHalf + x)] = argb;
        }
    }
    return half;
}

void PutLE(std::vector<std::uint8_t>& bytes, std::uint32_t nValue, int nBytes)
{
    for (int i = 0; i < nBytes; ++i)
        bytes.push_back(static_cast<std::uint8_t>(nValue >> (8 * i)));
}

// One image of the file: a BITMAPINFOHEADER with doubled height, the BGRA rows bottom to top,
// then the 1-bit AND mask (set where the pixel is fully transparent), rows padded to 32 bits.
std::vector<std::uint8_t> IconImage(const CPixels& pixels, int nSize)
{
    std::vector<std::uint8_t> bytes;
    PutLE(bytes, 40, 4);
    PutLE(bytes, static_cast<std::uint32_t>(nSize), 4);
    PutLE(bytes, static_cast<std::uint32_t>(2 * nSize), 4);
    PutLE(bytes, 1, 2);  // planes
    PutLE(bytes, 32, 2); // bits per pixel
    for (int i = 0; i < 6; ++i)
        PutLE(bytes, 0, 4); // no compression, sizes and colours left to the reader
    for (int y = nSize - 1; y >= 0; --y)
        for (int x = 0; x < nSize; ++x)
            PutLE(bytes, pixels[static_cast<std::size_t>(y * nSize + x)], 4); // 0xAARRGGBB as B G R A
    const int nMaskRow = ((nSize + 31) / 32) * 4;
    for (int y = nSize - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(nMaskRow), 0);
        for (int x = 0; x < nSize; ++x)
            if ((pixels[static_cast<std::size_t>(y * nSize + x)] >> 24) == 0)
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        bytes.insert(bytes.end(), row.begin(), row.end());
    }
    return bytes;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_ico_file OUTPUT.ico ICON-NUMBER\n");
        return 2;
    }
    const CIcon* pIcon = KestrumResources().FindIcon(std::atoi(argv[2]));
    if (pIcon == nullptr || pIcon->m_cx != 32 || pIcon->m_cy != 32 || pIcon->m_pixels.size() != 32 * 32) {
        std::fprintf(stderr, "make_ico_file: no 32 x 32 icon %s in the program's resources\n", argv[2]);
        return 1;
    }
    const CPixels big(pIcon->m_pixels.begin(), pIcon->m_pixels.end());
    const std::vector<std::uint8_t> images[] = {IconImage(big, 32), IconImage(Halve(big, 32), 16)};
    const int sizes[] = {32, 16};

    std::vector<std::uint8_t> file;
    PutLE(file, 0, 2); // reserved
    PutLE(file, 1, 2); // an icon
    PutLE(file, 2, 2); // two images
    std::uint32_t nOffset = 6 + 2 * 16;
    for (int i = 0; i < 2; ++i) {
        file.push_back(static_cast<std::uint8_t>(sizes[i]));
        file.push_back(static_cast<std::uint8_t>(sizes[i]));
        file.push_back(0); // no palette
        file.push_back(0);
        PutLE(file, 1, 2);  // planes
        PutLE(file, 32, 2); // bits per pixel
        PutLE(file, static_cast<std::uint32_t>(images[i].size()), 4);
        PutLE(file, nOffset, 4);
        nOffset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const auto& image : images)
        file.insert(file.end(), image.begin(), image.end());

    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_ico_file: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

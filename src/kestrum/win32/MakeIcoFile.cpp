// Build tool, run on the build machine: writes the program's icon as a Windows .ico file for
// the executable's icon resource: the 16 x 16 and 32 x 32 images that the program's resource
// table draws (icon ICON-NUMBER) and the 48 x 48 and 256 x 256 ones rendered from the icon's
// drawing (data/icons), all 32-bit with alpha; the 256 x 256 one stays PNG, as Windows reads
// its largest images.
//
//     make_ico_file OUTPUT.ico ICON-NUMBER ICON-48.png ICON-256.png
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "kestrum/Resources.h"
#include "kestrum/win32/PngFile.h"

namespace {

using CPixels = std::vector<std::uint32_t>; // 0xAARRGGBB, rows top to bottom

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

// One image of the file with its size as the directory gives it.
struct CIcoImage {
    int m_nSize;
    std::vector<std::uint8_t> m_bytes;
};

int main(int argc, char* argv[])
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: make_ico_file OUTPUT.ico ICON-NUMBER ICON-48.png ICON-256.png\n");
        return 2;
    }
    // The table's images of the icon, smallest first: each size is drawn for itself.
    const int nIcon = std::atoi(argv[2]);
    std::vector<CIcoImage> images;
    for (int nSize : {16, 32}) {
        const CIcon* pFound = nullptr;
        for (const CIcon& icon : KestrumResources().m_icons)
            if (icon.m_nID == nIcon && icon.m_cx == nSize && icon.m_cy == nSize &&
                icon.m_pixels.size() == static_cast<std::size_t>(nSize * nSize))
                pFound = &icon;
        if (pFound == nullptr) {
            std::fprintf(stderr, "make_ico_file: no %d x %d image of icon %s in the program's resources\n", nSize,
                         nSize, argv[2]);
            return 1;
        }
        images.push_back({nSize, IconImage(CPixels(pFound->m_pixels.begin(), pFound->m_pixels.end()), nSize)});
    }
    const struct {
        const char* m_pszFile;
        int m_nSize;
        bool m_bPng;
    } rendered[] = {{argv[3], 48, false}, {argv[4], 256, true}};
    for (const auto& file : rendered) {
        CPngFile png;
        std::string strError;
        if (!ReadPngFile(file.m_pszFile, png, strError)) {
            std::fprintf(stderr, "make_ico_file: %s\n", strError.c_str());
            return 1;
        }
        if (png.m_nWidth != file.m_nSize || png.m_nHeight != file.m_nSize) {
            std::fprintf(stderr, "make_ico_file: %s is %d x %d, not %d x %d\n", file.m_pszFile, png.m_nWidth,
                         png.m_nHeight, file.m_nSize, file.m_nSize);
            return 1;
        }
        images.push_back({file.m_nSize, file.m_bPng ? png.m_bytes : IconImage(png.m_pixels, file.m_nSize)});
    }

    std::vector<std::uint8_t> out;
    PutLE(out, 0, 2); // reserved
    PutLE(out, 1, 2); // an icon
    PutLE(out, static_cast<std::uint32_t>(images.size()), 2);
    std::uint32_t nOffset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (const CIcoImage& image : images) {
        out.push_back(static_cast<std::uint8_t>(image.m_nSize)); // 256 is written as 0
        out.push_back(static_cast<std::uint8_t>(image.m_nSize));
        out.push_back(0); // no palette
        out.push_back(0);
        PutLE(out, 1, 2);  // planes
        PutLE(out, 32, 2); // bits per pixel
        PutLE(out, static_cast<std::uint32_t>(image.m_bytes.size()), 4);
        PutLE(out, nOffset, 4);
        nOffset += static_cast<std::uint32_t>(image.m_bytes.size());
    }
    for (const CIcoImage& image : images)
        out.insert(out.end(), image.m_bytes.begin(), image.m_bytes.end());

    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    file.close();
    if (!file) {
        std::fprintf(stderr, "make_ico_file: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

/*
 * Loads a PNG into memory, keeps its raw bytes and decodes them into packed 32-bit pixels. Size
 * and pixels are set only once the whole decode has succeeded, but the raw bytes are replaced at
 * the start, even when the call then fails.
 */
#include "kestrum/win32/PngFile.h"

#include <png.h>

#include <fstream>
#include <iterator>

bool ReadPngFile(const std::string& strFile, CPngFile& png, std::string& strError)
{
    std::ifstream in(strFile, std::ios::binary);
    png.m_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.is_open() || png.m_bytes.empty()) {
        strError = "cannot be read";
        return false;
    }
    // libpng's simplified reading: any valid PNG, converted to 8-bit RGBA.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.m_bytes.data(), png.m_bytes.size())) {
        strError = image.message;
        return false;
    }
    // Must be set before the buffer is allocated, since PNG_IMAGE_SIZE works out the byte count
    // from it.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        strError = image.message;
        png_image_free(&image);
        return false;
    }
    png.m_nWidth = static_cast<int>(image.width);
    png.m_nHeight = static_cast<int>(image.height);
    png.m_pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    for (std::size_t i = 0; i < png.m_pixels.size(); ++i) {
        const std::uint8_t* p = &rgba[i * 4];
        // Bytes 11 22 33 FF (hex, in R G B A order) become 0xFF112233.
        png.m_pixels[i] = std::uint32_t{p[3]} << 24 | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
    }
    return true;
}

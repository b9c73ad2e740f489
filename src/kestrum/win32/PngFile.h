#pragma once
// Build tool code, run on the build machine: reads the rendered icon images that the .ico
// file takes from data/icons, through libpng.
#include <cstdint>
#include <string>
#include <vector>

struct CPngFile {
    std::vector<std::uint8_t> m_bytes;   // the file as it is
    int m_nWidth = 0, m_nHeight = 0;
    std::vector<std::uint32_t> m_pixels; // 0xAARRGGBB, rows top to bottom
};

// Reads and decodes FILE; false with strError set when it is no PNG or is damaged.
bool ReadPngFile(const std::string& strFile, CPngFile& png, std::string& strError);

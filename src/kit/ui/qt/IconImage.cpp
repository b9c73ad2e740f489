#include "kit/ui/qt/IconImage.h"

#include <cstring>

QImage ImageOfIcon(const CIcon& icon)
{
    if (icon.m_cx <= 0 || icon.m_cy <= 0 ||
        icon.m_pixels.size() < static_cast<std::size_t>(icon.m_cx) * static_cast<std::size_t>(icon.m_cy))
        return {};
    // Format_ARGB32 holds each pixel as one 0xAARRGGBB word, as the resource does.
    QImage image(icon.m_cx, icon.m_cy, QImage::Format_ARGB32);
    for (int y = 0; y < icon.m_cy; ++y)
        std::memcpy(image.scanLine(y), icon.m_pixels.data() + static_cast<std::size_t>(y) * icon.m_cx,
                    static_cast<std::size_t>(icon.m_cx) * sizeof(std::uint32_t));
    return image;
}

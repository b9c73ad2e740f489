#pragma once
#include <QProxyStyle>

// The desktop's style with a focus mark inside the focused push button, drawn once the
// keyboard is in use, as the platform draws its focus rectangle there. Some styles mark a
// focused push button only by the outline a default button has anyway, so the focus on "OK"
// could not be seen.
class CFocusMarkStyle final : public QProxyStyle {
public:
    CFocusMarkStyle() = default; // follows the application's style

    void drawControl(ControlElement eElement, const QStyleOption* pOption, QPainter* pPainter,
                     const QWidget* pWidget) const override;
};

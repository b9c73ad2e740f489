#pragma once
#include <QLineEdit>

// A read-only edit box: the window's face inside, as on the platform, and a frame drawn in a
// blend of the window's colour and its text's, so the box stands apart from the window in
// light and dark palettes alike (some styles draw the frame a shade off the window's colour,
// which a dark palette all but hides).
class CReadOnlyEdit final : public QLineEdit {
public:
    explicit CReadOnlyEdit(QWidget* pParent);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
};

#pragma once
#include <QWidget>

// A group box as the platform draws it: an etched frame whose top edge runs through the middle
// of the title, the title on the dialog's face. Only a drawing: it takes no input, and the
// controls it encloses are its siblings, not its children.
class CGroupFrame final : public QWidget {
public:
    explicit CGroupFrame(QWidget* pParent);

    // The title, with '&' marking its mnemonic as in a button's text.
    void SetTitle(const QString& strTitle);
    QString GetTitle() const { return m_strTitle; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    QString m_strTitle;
};

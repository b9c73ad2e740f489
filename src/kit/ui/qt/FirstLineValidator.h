#pragma once
#include <QValidator>

// A single-line box keeps only the first line of what is typed or pasted into it, so a line
// end can never reach the program. Only the inserted part is cut, as the platform's box does.
class CFirstLineValidator final : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& str, int& nPos) const override
    {
        const qsizetype nPrefix = CommonPrefix(m_strLast, str);
        const qsizetype nSuffix =
            std::min(CommonSuffix(m_strLast, str), std::min(m_strLast.size(), str.size()) - nPrefix);
        const qsizetype nInsertedEnd = str.size() - nSuffix;
        for (qsizetype i = nPrefix; i < nInsertedEnd; ++i) {
            const QChar ch = str[i];
            if (ch == u'\r' || ch == u'\n' || ch == u'\0') {
                str.remove(i, nInsertedEnd - i);
                nPos = static_cast<int>(i);
                break;
            }
        }
        m_strLast = str;
        return Acceptable;
    }

private:
    static qsizetype CommonPrefix(const QString& a, const QString& b)
    {
        qsizetype n = 0;
        while (n < a.size() && n < b.size() && a[n] == b[n])
            ++n;
        return n;
    }
    static qsizetype CommonSuffix(const QString& a, const QString& b)
    {
        qsizetype n = 0;
        while (n < a.size() && n < b.size() && a[a.size() - 1 - n] == b[b.size() - 1 - n])
            ++n;
        return n;
    }

    mutable QString m_strLast; // the box's text after the previous change
};

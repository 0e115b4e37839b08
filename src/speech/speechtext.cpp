#include "speechtext.h"

#include <QList>

using namespace Qt::Literals::StringLiterals;

namespace {

bool sayable(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Separator_Space:
        return true;
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
        // Read as words ("加", "元"): those of the basic Latin and CJK ranges only.
        return c < 0x80 || c == 0xA5 || c == 0xFFE5;
    default:
        return false; // emoji and other symbols, marks, controls, private use, unassigned
    }
}

} // namespace

int SpeechText::length(const QString& text)
{
    int n = 0;
    for (auto it = text.cbegin(); it != text.cend(); ++it) {
        if (it->isHighSurrogate() && it + 1 != text.cend() && (it + 1)->isLowSurrogate())
            ++it;
        ++n;
    }
    return n;
}

SpeechText SpeechText::prepare(const QString& typed)
{
    SpeechText result;
    if (typed.trimmed().isEmpty()) {
        result.error = u"请输入要广播的文字。"_s;
        return result;
    }
    const int n = length(typed);
    if (n > kMaxChars) {
        result.error = u"文字太长：最多 %1 个字，现在是 %2 个字。"_s.arg(kMaxChars).arg(n);
        return result;
    }
    QString spoken;
    spoken.reserve(typed.size());
    for (char32_t c : typed.toUcs4()) {
        if (c == u'\n' || c == u'\r' || c == u'\t') {
            if (!spoken.isEmpty() && !spoken.endsWith(u'，'))
                spoken += u'，';
            continue;
        }
        if (!sayable(c)) {
            ++result.skipped;
            continue;
        }
        spoken += QString::fromUcs4(&c, 1);
    }
    spoken = spoken.trimmed();
    while (spoken.endsWith(u'，'))
        spoken.chop(1);
    if (spoken.isEmpty()) {
        result.error = u"这段文字里没有能读出来的字。"_s;
        return result;
    }
    result.spoken = spoken;
    return result;
}

#include "gbkorder.h"

#include <QStringEncoder>

QByteArray GbkOrder::bytes(const QString& text)
{
    // GB18030 encodes every GBK character with GBK's bytes and never fails on the rest.
    QStringEncoder encoder("GB18030");
    if (!encoder.isValid())
        return text.toUtf8();
    return encoder.encode(text);
}

int GbkOrder::compare(const QString& a, const QString& b)
{
    const QByteArray left = bytes(a);
    const QByteArray right = bytes(b);
    // Unsigned bytes, as strcmp compares them.
    const int common = static_cast<int>(std::min(left.size(), right.size()));
    for (int i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(left.at(i));
        const auto y = static_cast<unsigned char>(right.at(i));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (left.size() == right.size())
        return 0;
    return left.size() < right.size() ? -1 : 1;
}

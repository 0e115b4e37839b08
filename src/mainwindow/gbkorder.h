#pragma once

#include <QByteArray>
#include <QString>

// The order in which the task list sorts its texts: byte by byte in the Chinese code page, so
// that Chinese names sort by their GBK codes (pinyin order for the common characters) and
// ASCII case-sensitively, as the data files themselves encode them.
namespace GbkOrder {

QByteArray bytes(const QString& text);
// Negative, zero or positive as a sorts before, with or after b.
int compare(const QString& a, const QString& b);

} // namespace GbkOrder

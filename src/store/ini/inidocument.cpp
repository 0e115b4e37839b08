#include "inidocument.h"

#include "inisyntax.h"
#include "savefailure.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kIndexThreshold = 16;   // below this a linear scan of the sections is cheaper
constexpr quint32 kCountSlack = 1000; // missing keys a count may name beyond the present ones

bool isLeadByte(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x81 && u <= 0xFE;
}

} // namespace

IniDocument IniDocument::fromBytes(QByteArray bytes)
{
    IniDocument doc;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        doc.m_encoding = IniEncoding::Utf8Bom;
        doc.m_prefix = 3;
    } else if (bytes.startsWith("\xFF\xFE")) {
        // Parsed as UTF-8 and converted back when written.
        doc.m_encoding = IniEncoding::Utf16Le;
        QStringDecoder decoder(QStringConverter::Utf16LE);
        bytes = QString(decoder.decode(QByteArrayView(bytes).sliced(2))).toUtf8();
    }
    doc.m_bytes = std::move(bytes);
    doc.parse();
    return doc;
}

IniDocument IniDocument::fromFile(const QString& path, bool* found)
{
    QFile file(path);
    const bool ok = file.open(QIODevice::ReadOnly);
    if (found)
        *found = ok;
    if (!ok)
        return {};
    return fromBytes(file.readAll());
}

std::optional<IniDocument> IniDocument::openForEdit(const QString& path)
{
    bool found = false;
    IniDocument doc = fromFile(path, &found);
    if (!found && QFileInfo::exists(path)) {
        recordSaveFailure(path, SaveFailure::Unreadable);
        return std::nullopt;
    }
    return doc;
}

void IniDocument::parse()
{
    const char* d = m_bytes.constData();
    const qsizetype n = m_bytes.size();
    m_lines.reserve(static_cast<size_t>(n / 16 + 1));
    for (qsizetype pos = m_prefix; pos < n;) {
        qsizetype end = pos;
        while (end < n && d[end] != '\r' && d[end] != '\n')
            ++end;
        qsizetype next = end;
        if (next < n)
            next += (d[next] == '\r' && next + 1 < n && d[next + 1] == '\n') ? 2 : 1;
        const Line line = classify(pos, end, next);
        if (line.kind == Kind::Section) {
            if (!m_sections.empty())
                m_sections.back().end = static_cast<int>(m_lines.size());
            m_sections.push_back({static_cast<int>(m_lines.size()), 0});
        }
        m_lines.push_back(line);
        pos = next;
    }
    if (!m_sections.empty())
        m_sections.back().end = static_cast<int>(m_lines.size());
}

IniDocument::Line IniDocument::classify(qsizetype begin, qsizetype end, qsizetype next) const
{
    Line line{begin, end, next, 0, 0, 0, 0, Kind::Other};
    const char* d = m_bytes.constData();
    qsizetype b = begin;
    qsizetype e = end;
    while (b < e && IniSyntax::isBlank(d[b]))
        ++b;
    while (e > b && IniSyntax::isBlank(d[e - 1]))
        --e;
    if (b == e || d[b] == ';')
        return line;
    if (d[b] == '[') {
        // The header ends at the last real ']'; a GBK trail byte 0x5D is not one.
        qsizetype close = -1;
        for (qsizetype i = b + 1; i < e; ++i) {
            if (dbcs() && isLeadByte(d[i]) && i + 1 < e)
                ++i;
            else if (d[i] == ']')
                close = i;
        }
        if (close > 0) {
            const QByteArrayView name = IniSyntax::trimmed(bytesOf(b + 1, close));
            line.kind = Kind::Section;
            line.nameBegin = name.data() - d;
            line.nameEnd = line.nameBegin + name.size();
            return line;
        }
    }
    const char* eq = static_cast<const char*>(memchr(d + b, '=', static_cast<size_t>(e - b)));
    if (!eq)
        return line;
    const QByteArrayView name = IniSyntax::trimmed(bytesOf(b, eq - d));
    const QByteArrayView value = IniSyntax::trimmed(bytesOf(eq - d + 1, e));
    line.kind = Kind::Key;
    line.nameBegin = name.data() - d;
    line.nameEnd = line.nameBegin + name.size();
    line.valueBegin = value.data() - d;
    line.valueEnd = line.valueBegin + value.size();
    return line;
}

QByteArrayView IniDocument::bytesOf(qsizetype begin, qsizetype end) const
{
    return QByteArrayView(m_bytes.constData() + begin, end - begin);
}

QString IniDocument::decodeValue(const Line& line) const
{
    QByteArrayView value = bytesOf(line.valueBegin, line.valueEnd);
    if (const qsizetype nul = value.indexOf('\0'); nul >= 0)
        value = IniSyntax::trimmed(value.first(nul));
    return decodeIniText(IniSyntax::unquoted(value), m_encoding);
}

QString IniDocument::sectionName(int section) const
{
    const Line& line =
        m_lines[static_cast<size_t>(m_sections[static_cast<size_t>(section)].header)];
    return decodeIniText(bytesOf(line.nameBegin, line.nameEnd), m_encoding);
}

QStringList IniDocument::sectionNames() const
{
    QStringList names;
    names.reserve(sectionCount());
    for (int i = 0; i < sectionCount(); ++i)
        names.append(sectionName(i));
    return names;
}

QByteArray IniDocument::encodeName(QStringView name) const
{
    return encodeIniText(IniSyntax::trimmedText(name), m_encoding);
}

int IniDocument::findSection(QStringView name) const
{
    return findSectionBytes(encodeName(name));
}

int IniDocument::findSectionBytes(QByteArrayView wanted) const
{
    const auto headerName = [this](int s) {
        const Line& l = m_lines[static_cast<size_t>(m_sections[static_cast<size_t>(s)].header)];
        return bytesOf(l.nameBegin, l.nameEnd);
    };
    if (m_sections.size() < kIndexThreshold) {
        for (int s = 0; s < sectionCount(); ++s) {
            if (IniSyntax::namesEqual(headerName(s), wanted, dbcs()))
                return s;
        }
        return -1;
    }
    if (!m_indexed) {
        m_sectionIndex.clear();
        m_sectionIndex.reserve(sectionCount());
        for (int s = sectionCount() - 1; s >= 0; --s)
            m_sectionIndex.insert(IniSyntax::folded(headerName(s), dbcs()), s);
        m_indexed = true;
    }
    return m_sectionIndex.value(IniSyntax::folded(wanted, dbcs()), -1);
}

// By the header's bytes: a name with bytes that form no character does not survive decoding.
int IniDocument::firstSectionLike(int section) const
{
    const Line& l = m_lines[static_cast<size_t>(m_sections[static_cast<size_t>(section)].header)];
    return findSectionBytes(bytesOf(l.nameBegin, l.nameEnd));
}

int IniDocument::findKeyLine(int section, QByteArrayView name) const
{
    if (section < 0)
        return -1;
    const Section& s = m_sections[static_cast<size_t>(section)];
    for (int i = s.header + 1; i < s.end; ++i) {
        const Line& line = m_lines[static_cast<size_t>(i)];
        if (line.kind == Kind::Key &&
            IniSyntax::namesEqual(bytesOf(line.nameBegin, line.nameEnd), name, dbcs()))
            return i;
    }
    return -1;
}

std::optional<QString> IniDocument::value(QStringView section, QStringView key) const
{
    const int line = findKeyLine(findSection(section), encodeName(key));
    if (line < 0)
        return std::nullopt;
    return decodeValue(m_lines[static_cast<size_t>(line)]);
}

QString IniDocument::text(QStringView section, QStringView key, const QString& fallback) const
{
    return value(section, key).value_or(fallback);
}

quint32 IniDocument::intValue(QStringView section, QStringView key, quint32 fallback) const
{
    const std::optional<QString> v = value(section, key);
    return v ? IniSyntax::profileInt(QStringView(*v), fallback) : fallback;
}

std::vector<std::optional<QString>> IniDocument::valuesIn(int section,
                                                          const QList<QByteArray>& names) const
{
    std::vector<std::optional<QString>> values(static_cast<size_t>(names.size()));
    if (section < 0 || section >= sectionCount())
        return values;
    const Section& s = m_sections[static_cast<size_t>(section)];
    for (int i = s.header + 1; i < s.end; ++i) {
        const Line& line = m_lines[static_cast<size_t>(i)];
        if (line.kind != Kind::Key)
            continue;
        const QByteArrayView name = bytesOf(line.nameBegin, line.nameEnd);
        for (qsizetype k = 0; k < names.size(); ++k) {
            auto& slot = values[static_cast<size_t>(k)];
            if (!slot && IniSyntax::namesEqual(name, names[k], dbcs())) {
                slot = decodeValue(line);
                break;
            }
        }
    }
    return values;
}

QHash<qint64, int> IniDocument::numberedKeyLines(int section, QByteArrayView name,
                                                 qint64 limit) const
{
    QHash<qint64, int> present;
    const Section& sec = m_sections[static_cast<size_t>(section)];
    for (int i = sec.header + 1; i < sec.end; ++i) {
        const Line& line = m_lines[static_cast<size_t>(i)];
        if (line.kind != Kind::Key)
            continue;
        const qint64 index =
            IniSyntax::numberedIndex(bytesOf(line.nameBegin, line.nameEnd), name, dbcs());
        if (index >= 0 && index < limit && !present.contains(index))
            present.insert(index, i);
    }
    return present;
}

QStringList IniDocument::numberedValues(QStringView section, QStringView prefix,
                                        quint32 count) const
{
    const int s = findSection(section);
    const QHash<qint64, int> present =
        s >= 0 ? numberedKeyLines(s, encodeName(prefix), count) : QHash<qint64, int>();
    qint64 effective = count;
    if (effective > present.size() + kCountSlack) {
        effective = 0;
        for (auto it = present.cbegin(); it != present.cend(); ++it) {
            if (it.key() < present.size() + kCountSlack)
                effective = std::max(effective, it.key() + 1);
        }
    }
    QStringList values;
    values.reserve(effective);
    for (qint64 i = 0; i < effective; ++i) {
        const int line = present.value(i, -1);
        values.append(line < 0 ? QString() : decodeValue(m_lines[static_cast<size_t>(line)]));
    }
    return values;
}

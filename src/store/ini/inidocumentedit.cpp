// Editing and saving of IniDocument: the write side of the profile functions.
#include "inidocument.h"

#include "atomicfile.h"
#include "inisyntax.h"

#include <QStringEncoder>

using namespace Qt::Literals::StringLiterals;

namespace {

// A value or name holding CR, LF or NUL would split or end the line: those become blanks.
void neutralise(QByteArray& bytes)
{
    for (char& c : bytes) {
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    }
}

} // namespace

QByteArray IniDocument::encodeValue(QStringView value) const
{
    QByteArray bytes = encodeIniText(value, m_encoding);
    neutralise(bytes);
    qsizetype lead = 0;
    while (lead < bytes.size() && IniSyntax::isBlank(bytes[lead]))
        ++lead;
    return lead ? bytes.mid(lead) : bytes;
}

IniDocument::Line IniDocument::appendLine(const QByteArray& content)
{
    const qsizetype begin = m_bytes.size();
    m_bytes.append(content);
    m_bytes.append("\r\n", 2);
    return classify(begin, begin + content.size(), m_bytes.size());
}

void IniDocument::ensureTerminated(int lineIndex)
{
    Line& line = m_lines[static_cast<size_t>(lineIndex)];
    if (line.next != line.end)
        return;
    if (line.next == m_bytes.size()) {
        m_bytes.append("\r\n", 2);
        line.next += 2;
        return;
    }
    const QByteArray content = m_bytes.mid(line.begin, line.end - line.begin);
    line = appendLine(content);
    m_contiguous = false;
}

void IniDocument::replaceValue(int lineIndex, const QByteArray& value)
{
    const Line old = m_lines[static_cast<size_t>(lineIndex)];
    if (bytesOf(old.valueBegin, old.valueEnd) == QByteArrayView(value))
        return; // an equal value leaves the line byte-identical
    // Rebuilt as name=value with the key's spelling and the line's own line end.
    QByteArray content = m_bytes.mid(old.nameBegin, old.nameEnd - old.nameBegin);
    content.append('=');
    content.append(value);
    const qsizetype begin = m_bytes.size();
    m_bytes.append(content);
    m_bytes.append(m_bytes.constData() + old.end, old.next - old.end);
    m_lines[static_cast<size_t>(lineIndex)] =
        classify(begin, begin + content.size(), m_bytes.size());
    m_contiguous = false;
}

void IniDocument::insertLines(int section, const std::vector<Line>& lines)
{
    if (lines.empty())
        return;
    const int at = m_sections[static_cast<size_t>(section)].end;
    const qsizetype expected = m_lines.empty() ? m_prefix : m_lines.back().next;
    if (static_cast<size_t>(at) != m_lines.size() || lines.front().begin != expected)
        m_contiguous = false;
    m_lines.insert(m_lines.begin() + at, lines.begin(), lines.end());
    const int added = static_cast<int>(lines.size());
    m_sections[static_cast<size_t>(section)].end += added;
    for (size_t s = static_cast<size_t>(section) + 1; s < m_sections.size(); ++s) {
        m_sections[s].header += added;
        m_sections[s].end += added;
    }
}

int IniDocument::appendSection(QStringView name)
{
    if (!m_lines.empty())
        ensureTerminated(static_cast<int>(m_lines.size()) - 1);
    QByteArray encoded = encodeName(name);
    neutralise(encoded);
    const qsizetype expected = m_lines.empty() ? m_prefix : m_lines.back().next;
    const Line header = appendLine('[' + encoded + ']');
    if (header.begin != expected)
        m_contiguous = false;
    const int index = static_cast<int>(m_lines.size());
    m_lines.push_back(header);
    m_sections.push_back({index, index + 1});
    const int section = sectionCount() - 1;
    if (m_indexed) {
        const QByteArray key = IniSyntax::folded(bytesOf(header.nameBegin, header.nameEnd), dbcs());
        if (!m_sectionIndex.contains(key))
            m_sectionIndex.insert(key, section);
    }
    return section;
}

void IniDocument::appendKey(int section, QStringView key, QStringView value)
{
    QByteArray name = encodeName(key);
    neutralise(name);
    ensureTerminated(m_sections[static_cast<size_t>(section)].end - 1);
    insertLines(section, {appendLine(name + '=' + encodeValue(value))});
}

void IniDocument::setValue(QStringView section, QStringView key, QStringView value)
{
    const int s = findSection(section);
    if (s < 0) {
        appendKey(appendSection(section), key, value);
        return;
    }
    const int line = findKeyLine(s, encodeName(key));
    if (line >= 0)
        replaceValue(line, encodeValue(value));
    else
        appendKey(s, key, value);
}

void IniDocument::setNumberedValues(QStringView section, QStringView prefix,
                                    const QStringList& values)
{
    if (values.isEmpty())
        return;
    int s = findSection(section);
    if (s < 0)
        s = appendSection(section);
    const QByteArray name = encodeName(prefix);
    const QHash<qint64, int> present = numberedKeyLines(s, name, values.size());
    const Section& sec = m_sections[static_cast<size_t>(s)];
    ensureTerminated(sec.end - 1);
    std::vector<Line> added;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QByteArray value = encodeValue(values[i]);
        if (const int line = present.value(i, -1); line >= 0)
            replaceValue(line, value);
        else
            added.push_back(appendLine(name + QByteArray::number(i) + '=' + value));
    }
    insertLines(s, added);
}

QByteArray IniDocument::toBytes() const
{
    QByteArray out;
    if (m_contiguous) {
        out = m_bytes;
    } else {
        qsizetype size = m_prefix;
        for (const Line& line : m_lines)
            size += line.next - line.begin;
        out.reserve(size);
        out.append(m_bytes.constData(), m_prefix);
        for (const Line& line : m_lines)
            out.append(m_bytes.constData() + line.begin, line.next - line.begin);
    }
    if (m_encoding == IniEncoding::Utf16Le) {
        QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        out = encoder.encode(QString::fromUtf8(out));
    }
    return out;
}

bool IniDocument::saveTo(const QString& path) const
{
    return writeFileAtomically(path, toBytes());
}

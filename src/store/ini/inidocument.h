#pragma once

#include "textcodec.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One INI file in memory, read and written the way the Windows profile functions do:
// parsed once, looked up without regard to ASCII case, edited in place so that every other
// line keeps its bytes, and saved atomically. Lines are kept as ranges of one byte buffer;
// edited and added lines are appended to that buffer.
class IniDocument
{
public:
    IniDocument() = default;

    static IniDocument fromBytes(QByteArray bytes);
    // A missing or unreadable file gives an empty document; `found` tells which.
    static IniDocument fromFile(const QString& path, bool* found = nullptr);
    // For an edit: a missing file gives an empty document, a file that exists but cannot be
    // read gives nothing, so that saving an empty copy never replaces its content.
    static std::optional<IniDocument> openForEdit(const QString& path);

    IniEncoding encoding() const { return m_encoding; }
    QByteArray toBytes() const;
    // Atomic replacement (writeFileAtomically): afterwards the old or the new file is
    // there, never neither and never half.
    bool saveTo(const QString& path) const;

    // Sections in file order, duplicates included.
    int sectionCount() const { return static_cast<int>(m_sections.size()); }
    QString sectionName(int section) const;
    QStringList sectionNames() const;
    // The first section of that name, or -1. With duplicate sections only the first counts.
    int findSection(QStringView name) const;
    int firstSectionLike(int section) const;

    std::optional<QString> value(QStringView section, QStringView key) const;
    QString text(QStringView section, QStringView key, const QString& fallback = {}) const;
    quint32 intValue(QStringView section, QStringView key, quint32 fallback) const;

    // Values of several keys of one section in one pass; names in this document's encoding
    // (encodeName). A missing key gives std::nullopt.
    QByteArray encodeName(QStringView name) const;
    std::vector<std::optional<QString>> valuesIn(int section, const QList<QByteArray>& names) const;

    // Keys prefix0 .. prefix<count-1>; a missing key reads as empty. A count that exceeds the
    // keys present by far (negative or absurd in a hand-edited file) reads as the entries
    // present, up to the last one.
    QStringList numberedValues(QStringView section, QStringView prefix, quint32 count) const;

    void setValue(QStringView section, QStringView key, QStringView value);
    // Same as setValue(section, prefix + i, values[i]) for every i, in one pass.
    void setNumberedValues(QStringView section, QStringView prefix, const QStringList& values);
    // Building a new file: a section added at the end without looking for an existing one.
    int appendSection(QStringView name);
    void appendKey(int section, QStringView key, QStringView value);

private:
    enum class Kind : quint8
    {
        Other,
        Section,
        Key
    };
    struct Line
    {
        qsizetype begin = 0, end = 0, next = 0; // content [begin, end), terminator [end, next)
        qsizetype nameBegin = 0, nameEnd = 0, valueBegin = 0, valueEnd = 0;
        Kind kind = Kind::Other;
    };
    struct Section
    {
        int header = 0; // line index of the header
        int end = 0;    // one past the section's last line
    };

    void parse();
    int findSectionBytes(QByteArrayView name) const;
    Line classify(qsizetype begin, qsizetype end, qsizetype next) const;
    bool dbcs() const { return m_encoding == IniEncoding::Gbk; }
    QByteArrayView bytesOf(qsizetype begin, qsizetype end) const;
    QString decodeValue(const Line& line) const;
    int findKeyLine(int section, QByteArrayView name) const;
    // The first line of each key <name><n> of the section with 0 <= n < limit, by n.
    QHash<qint64, int> numberedKeyLines(int section, QByteArrayView name, qint64 limit) const;
    QByteArray encodeValue(QStringView value) const;
    Line appendLine(const QByteArray& content);
    void ensureTerminated(int lineIndex);
    void replaceValue(int lineIndex, const QByteArray& value);
    void insertLines(int section, const std::vector<Line>& lines);

    QByteArray m_bytes;
    qsizetype m_prefix = 0; // byte order mark
    IniEncoding m_encoding = IniEncoding::Gbk;
    std::vector<Line> m_lines;
    std::vector<Section> m_sections;
    bool m_contiguous = true; // m_bytes after the prefix is exactly the lines in order
    mutable QHash<QByteArray, int> m_sectionIndex;
    mutable bool m_indexed = false;
};

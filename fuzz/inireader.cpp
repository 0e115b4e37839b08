// Any bytes as an INI file: every reading the program makes, then an in-place edit and a
// save-free round trip, which must read back what was written.
#include "ini/inidocument.h"
#include "taskfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    IniDocument doc = IniDocument::fromBytes(bytes);
    if (doc.toBytes() != bytes && doc.encoding() != IniEncoding::Utf16Le)
        std::abort(); // an unedited document gives back its bytes

    const QStringList names = doc.sectionNames();
    const QList<TaskRecord> tasks = tasksFromDocument(doc);
    if (tasks.size() != names.size())
        std::abort();
    const quint32 count = doc.intValue(u"多媒体文件数量", u"数量", 0);
    const QStringList entries = doc.numberedValues(u"歌曲", u"歌曲名称", count);
    if (entries.size() > static_cast<qsizetype>(size) + 1001)
        std::abort(); // a count never reads more than the file can hold
    for (const QString& name : names)
        (void)doc.text(name, u"Name");

    const QString section = names.value(0, u"歌曲"_s);
    doc.setValue(section, u"Name", u"早操\r\n x");
    doc.setNumberedValues(u"歌曲", u"歌曲名称", entries.mid(0, 4) << u"新"_s);
    const IniDocument reread = IniDocument::fromBytes(doc.toBytes());
    if (reread.text(section, u"Name") != doc.text(section, u"Name"))
        std::abort();
    return 0;
}

// Any text as a stored full moment ("%Y-%m-%d %H:%M:%S").
#include "momenttext.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ParsedMoment parsed = parseFullMoment(text);
    if (parsed.fieldsRead < 0 || parsed.fieldsRead > 6)
        std::abort();
    (void)formatFullMoment(parsed.moment);
    return 0;
}

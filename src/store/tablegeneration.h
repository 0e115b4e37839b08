#pragma once

#include <QtGlobal>

#include <atomic>

// A number no table content had before, in this process: the task table and the holiday
// table take a new one at every change, so that an index built over either can tell it is
// out of date by comparing one number.
inline quint64 NextTableGeneration()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

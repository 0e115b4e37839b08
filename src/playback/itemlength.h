#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The playing length of each local media file of a list, in seconds, read from the files'
// headers on a thread of its own; an entry is empty for a stream, a file whose length its
// header does not tell, or when the reading has not finished within waitMs (a share that
// hangs): the caller then cannot count through the list.
QList<std::optional<double>> readItemLengths(const QStringList& items, int waitMs);

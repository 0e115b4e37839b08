#include "taskzones.h"

#include "zones.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace {

// The chosen names that are defined zones, once each, in the zones' order.
QStringList inZoneOrder(const ZoneSet& zones, const QStringList& names)
{
    QStringList ordered;
    for (const Zone& zone : zones.zones())
        if (names.contains(zone.name))
            ordered.append(zone.name);
    return ordered;
}

} // namespace

QString TaskZones::wholeCampusText()
{
    return ZoneSet::kWholeCampus;
}

QString TaskZones::noneLeftText()
{
    return u"（无：分区已删除）"_s;
}

QString TaskZones::noneLeftShortText()
{
    return u"（无）"_s;
}

bool TaskZones::fieldShown(const ZoneSet& zones)
{
    return !zones.isEmpty();
}

QStringList TaskZones::chosenZones(const ZoneSet& zones, const QString& task)
{
    if (zones.isEmpty())
        return {};
    return inZoneOrder(zones, zones.namedZones(task));
}

bool TaskZones::coversNone(const ZoneSet& zones, const QString& task)
{
    return !zones.isEmpty() && zones.assignments().contains(task) &&
           zones.coveredZones(task).isEmpty();
}

QString TaskZones::formatChoice(const QStringList& chosen)
{
    return chosen.isEmpty() ? wholeCampusText() : chosen.join(u'、');
}

QString TaskZones::columnText(const ZoneSet& zones, const QString& task)
{
    if (coversNone(zones, task))
        return noneLeftShortText();
    return formatChoice(chosenZones(zones, task));
}

bool TaskZones::validChoice(const ZoneSet& zones, const QStringList& chosen, QString* reason)
{
    QString why;
    for (const QString& name : chosen) {
        if (name == ZoneSet::kWholeCampus)
            why = u"“全校”不能与分区同时选择"_s;
        else if (zones.indexOf(name) < 0)
            why = u"没有分区“%1”（可能刚被删除）"_s.arg(name);
        else if (chosen.count(name) > 1)
            why = u"分区“%1”选了两次"_s.arg(name);
        if (!why.isEmpty())
            break;
    }
    if (reason)
        *reason = why;
    return why.isEmpty();
}

bool TaskZones::parseChoice(const ZoneSet& zones, const QString& text, QStringList* chosen,
                            QString* reason)
{
    static const QRegularExpression separators(u"[、，,\\r\\n]"_s);
    QStringList names;
    for (const QString& part : text.split(separators, Qt::SkipEmptyParts))
        if (const QString name = part.trimmed(); !name.isEmpty() && !names.contains(name))
            names.append(name);
    if (names == QStringList{ZoneSet::kWholeCampus})
        names.clear();
    if (!validChoice(zones, names, reason))
        return false;
    if (chosen)
        *chosen = inZoneOrder(zones, names);
    return true;
}

QStringList TaskZones::toggled(const ZoneSet& zones, const QStringList& chosen, const QString& item,
                               bool on)
{
    if (item == ZoneSet::kWholeCampus)
        return {};
    QStringList names = chosen;
    names.removeAll(item);
    if (on)
        names.append(item);
    return inZoneOrder(zones, names);
}

#pragma once

#include <QString>
#include <QStringList>

class ZoneSet;

// The 播放分区 field of a task form: 全校 (every zone, the default) or some of the zones
// defined in "zones.conf". A choice is the list of the chosen zones' names in the zones' order;
// an empty list is 全校. The rules are the same for the window's dialogs and the web console's
// task form; saving goes through DataSession::setTaskZones.
namespace TaskZones {
// The words shown for the choices that are no zone.
QString wholeCampusText();
// "（无：分区已删除）": a task whose named zones are all gone plays nowhere.
QString noneLeftText();

// Whether the form shows the field at all: only once zones are defined.
bool fieldShown(const ZoneSet& zones);

// The choice a form opens with for a stored task: the defined zones that "zone-tasks.conf"
// names for it, in the zones' order; empty for 全校 (also when zones are not defined).
QStringList chosenZones(const ZoneSet& zones, const QString& task);
// Whether the file names zones for the task and none of them is defined any more.
bool coversNone(const ZoneSet& zones, const QString& task);

// The text of a choice: "全校" or "教学楼、操场".
QString formatChoice(const QStringList& chosen);
// The short text of a list's column for the same: "（无）".
QString noneLeftShortText();
// The text the task list's 分区 column shows for a task: "全校", "教学楼、操场", or
// noneLeftShortText() for a task whose zones are all gone.
QString columnText(const ZoneSet& zones, const QString& task);

// A choice typed or sent as text: "全校" or empty for every zone, otherwise zone names
// separated by "、", "，", "," or line breaks. False with `reason` (in words for the user)
// for a name that is no defined zone, or 全校 given beside zones.
bool parseChoice(const ZoneSet& zones, const QString& text, QStringList* chosen,
                 QString* reason = nullptr);
// Whether a choice may be stored: defined zones only, each once; `reason` says why not.
bool validChoice(const ZoneSet& zones, const QStringList& chosen, QString* reason = nullptr);

// The choice after the user ticks (`on`) or unticks `item`, which is 全校 or a zone's name:
// ticking 全校 clears the zones; ticking a zone leaves 全校; unticking the last zone, or
// unticking 全校, gives 全校 again. Kept in the zones' order; names not defined are dropped.
QStringList toggled(const ZoneSet& zones, const QStringList& chosen, const QString& item, bool on);
} // namespace TaskZones

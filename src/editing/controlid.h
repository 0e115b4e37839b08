#pragma once

#include <QString>
#include <QWidget>

// Controls of the editing dialogs are addressed by their resource ids, as the main form's
// controls are: each widget carries the id as the property "controlId" and as its object name
// "ctl<id>", so that code, tests and the end-to-end driver find them the same way.
namespace ControlId {
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Name = 1004;
inline constexpr int PlayModeLabel = 1005;
inline constexpr int StartTime = 1006;
inline constexpr int Date = 1009;
inline constexpr int Volume = 1012;
inline constexpr int EveryDay = 1013;
inline constexpr int OneDay = 1014;
inline constexpr int Weekly = 1017;
inline constexpr int Playlist = 1032;
inline constexpr int AddMedia = 1033;
inline constexpr int RemoveEntry = 1034;
inline constexpr int RemoveAll = 1035;
inline constexpr int EndTime = 1044;
inline constexpr int Url = 1079;
inline constexpr int AddUrl = 1080;
inline constexpr int Monday = 1085; // 1085 .. 1091, Monday first
inline constexpr int LoopPlay = 1116;
inline constexpr int SequentialPlay = 1117;
inline constexpr int RandomPlay = 1118;
inline constexpr int Zones = 1120; // 播放分区, shown once zones are defined

inline QString objectName(int id)
{
    return QStringLiteral("ctl") + QString::number(id);
}

inline void tag(QWidget* widget, int id)
{
    widget->setObjectName(objectName(id));
    widget->setProperty("controlId", id);
}

template <typename T> T* find(const QWidget* parent, int id)
{
    return parent->findChild<T*>(objectName(id));
}
} // namespace ControlId

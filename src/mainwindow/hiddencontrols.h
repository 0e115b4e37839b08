#pragma once

#include <QHash>

class DialogUnits;
class QCheckBox;
class QWidget;

// Controls the form holds but never shows: the two stored-only option boxes, the manual
// playback and decoder buttons, the duplicate command buttons and an edit without a role.
// They exist (and lie where the form places them, so the group box governs those inside it)
// but stay hidden for the program's whole life.
struct HiddenControls
{
    QCheckBox* fullScreenBox = nullptr;   // 1003 "播放视频时全屏"
    QCheckBox* presetVolumeBox = nullptr; // 1059 "使用设定的音量"
    QHash<int, QWidget*> byId;

    static HiddenControls create(QWidget* form, const DialogUnits& units);
};

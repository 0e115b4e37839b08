#include "taskdialoglayout.h"

#include "controlid.h"
#include "dialogunits.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>

using namespace Qt::Literals::StringLiterals;

namespace {
struct Place
{
    int id;
    int x, y, width, height;
};

// Controls shared by both templates; the modify template has no URL row, so its buttons sit
// higher and the dialog is shorter.
constexpr Place SharedPlaces[] = {
    {ControlId::Name, 7, 18, 150, 13},           {ControlId::EveryDay, 15, 50, 40, 10},
    {ControlId::OneDay, 15, 65, 66, 10},         {ControlId::Date, 83, 63, 68, 13},
    {ControlId::Weekly, 15, 80, 40, 10},         {ControlId::StartTime, 57, 138, 94, 13},
    {ControlId::EndTime, 57, 156, 94, 13},       {ControlId::Volume, 82, 182, 75, 13},
    {ControlId::SequentialPlay, 7, 214, 50, 10}, {ControlId::LoopPlay, 58, 214, 50, 10},
    {ControlId::RandomPlay, 109, 214, 50, 10},   {ControlId::PlayModeLabel, 7, 228, 40, 12},
    {ControlId::Playlist, 173, 19, 136, 122},    {ControlId::AddMedia, 173, 146, 56, 14},
    {ControlId::RemoveEntry, 232, 146, 36, 14},  {ControlId::RemoveAll, 271, 146, 38, 14},
};

struct Static
{
    bool group;
    const char16_t* text;
    int x, y, width, height;
};

void placeControl(QDialog* dialog, const DialogUnits& du, const Place& p)
{
    if (auto* widget = dialog->findChild<QWidget*>(ControlId::objectName(p.id)))
        widget->setGeometry(du.rect(p.x, p.y, p.width, p.height));
}

void addStatic(QDialog* dialog, const DialogUnits& du, const Static& s)
{
    QWidget* widget = nullptr;
    if (s.group) {
        widget = new QGroupBox(QString::fromUtf16(s.text), dialog);
    } else {
        auto* label = new QLabel(QString::fromUtf16(s.text), dialog);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        widget = label;
    }
    widget->setGeometry(du.rect(s.x, s.y, s.width, s.height));
    widget->lower(); // behind the controls drawn inside it
}
} // namespace

void TaskDialogLayout::apply(QDialog* dialog, Template which, bool zoneRow)
{
    const bool add = which == Template::AddTask;
    dialog->setFont(DialogUnits::dialogFont());
    const DialogUnits du(dialog->font());

    const Static statics[] = {
        {false, u"播放任务名称(名称必填且不能重复):", 7, 7, 150, 9},
        {true, add ? u"播放日期(默认为每天)" : u"播放的日期", 7, 37, 150, 85},
        {true, u"播放的时间", 7, 125, 150, 50},
        {false, u"开始时间:", 15, 140, 41, 9},
        {false, add ? u"结束时间:" : u"结束时间：", 15, 158, 41, 9},
        {false, add ? u"选择 播放时的音量:" : u"选择播放时的音量:", 7, 184, 74, 9},
        {false, u"播放模式:", 7, 202, 60, 9},
        {true, u"播放列表内容", 166, 7, 150, 158},
    };
    for (const Static& s : statics)
        addStatic(dialog, du, s);
    if (add) {
        addStatic(dialog, du,
                  {false,
                   u"添加网络URL到播放列表(可选，此处可参照软件使用帮助，先填写地址，然后点击添加"
                   u"按钮，不需要播放网络广播的用户此处不用设置)",
                   166, 170, 150, 40});
    }

    for (const Place& p : SharedPlaces)
        placeControl(dialog, du, p);
    for (int i = 0; i < 7; ++i)
        placeControl(dialog, du,
                     {ControlId::Monday + i, 20 + (i % 4) * 34, 94 + (i / 4) * 13, 33, 10});
    placeControl(dialog, du, {ControlId::Url, 166, 212, 110, 13});
    placeControl(dialog, du, {ControlId::AddUrl, 280, 211, 36, 14});
    if (zoneRow) {
        addStatic(dialog, du, {false, u"播放分区:", 7, 234, 48, 9});
        placeControl(dialog, du, {ControlId::Zones, 57, 232, 100, 13});
    }

    const int buttonsTop = add || zoneRow ? 236 : 214;
    placeControl(dialog, du, {ControlId::Ok, 204, buttonsTop, 50, 14});
    placeControl(dialog, du, {ControlId::Cancel, 266, buttonsTop, 50, 14});
    dialog->setFixedSize(du.x(323), du.y(qMax(buttonsTop + 14, 224) + 7));
}

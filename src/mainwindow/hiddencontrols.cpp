#include "hiddencontrols.h"

#include "formcontrol.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Spec
{
    int id;
    const char16_t* text;
    int x, y, width, height;
};

// Places as the form has them; none of these is ever shown.
constexpr Spec kButtons[] = {
    {1038, u"装载播放列表", 325, 180, 68, 14},
    {1039, u"删除", 463, 335, 30, 12},
    {1040, u"播放", 325, 160, 30, 14},
    {1042, u"停止", 360, 160, 30, 14},
    {1060, u"播放", 397, 335, 30, 12},
    {1062, u"添加", 430, 335, 30, 12},
    {1020, u"主页", 470, 6, 30, 10},
    {1063, u"帮助", 500, 6, 30, 10},
    {1068, u"邮件", 440, 6, 30, 10},
    {1072, u"安装RealOne解码器", 240, 260, 70, 14},
    {1073, u"安装K-Lite解码器", 240, 278, 70, 14},
    {1078, u"视频定时播放版本点击下载", 223, 330, 105, 11},
    {1108, u"定时关机", 210, 300, 40, 14},
};

} // namespace

HiddenControls HiddenControls::create(QWidget* form, const DialogUnits& units)
{
    HiddenControls controls;
    controls.fullScreenBox =
        placeControl(new QCheckBox(u"播放视频时全屏"_s, form), 1003, units, 240, 160, 60, 10);
    controls.presetVolumeBox =
        placeControl(new QCheckBox(u"使用设定的音量"_s, form), 1059, units, 240, 285, 60, 10);
    controls.byId.insert(1003, controls.fullScreenBox);
    controls.byId.insert(1059, controls.presetVolumeBox);
    for (const Spec& spec : kButtons)
        controls.byId.insert(spec.id,
                             placeControl(new QPushButton(QString::fromUtf16(spec.text), form),
                                          spec.id, units, spec.x, spec.y, spec.width, spec.height));
    controls.byId.insert(1074, placeControl(new QLineEdit(form), 1074, units, 240, 240, 40, 12));
    controls.byId.insert(
        0, placeControl(new QLabel(u"4个手动播放按钮"_s, form), 0, units, 397, 345, 60, 8));
    for (QWidget* widget : std::as_const(controls.byId))
        widget->hide();
    return controls;
}

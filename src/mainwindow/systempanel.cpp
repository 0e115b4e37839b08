#include "systempanel.h"

#include "commandids.h"
#include "datasession.h"
#include "formcontrol.h"
#include "ini/savefailure.h"
#include "ledclock.h"
#include "linkstatic.h"
#include "pickertyping.h"
#include "productinfo.h"
#include "shutdowntimesetting.h"
#include "systemvolume.h"
#include "userprompts.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimeEdit>

using namespace Qt::Literals::StringLiterals;

SystemPanel::SystemPanel(QWidget* form, const DialogUnits& units, DataSession& session,
                         UserPrompts& prompts)
    : QObject(form), m_session(session), m_prompts(prompts),
      m_volume(placeControl(new QSlider(Qt::Horizontal, form), 1056, units, 97, 268, 135, 15)),
      m_volumeLabel(placeControl(new QLabel(form), 1057, units, 65, 273, 33, 8)),
      m_shutdownBox(
          placeControl(new QCheckBox(u"开启定时关机"_s, form), 1076, units, 25, 301, 60, 10)),
      m_picker(placeControl(new QTimeEdit(form), 1044, units, 87, 297, 60, 18)),
      m_setShutdown(placeControl(new QPushButton(u"确定"_s, form), CommandId::ShutdownSet, units,
                                 153, 298, 54, 16)),
      m_link(placeControl(new CLinkStatic(u"视频定时播放版本点此下载"_s, form), 1123, units, 223,
                          315, 105, 11)),
      m_clock(placeControl(new CLedClock(form), 1023, units, 13, 347, 167, 15))
{
    placeControl(new QLabel(u"系统音量:"_s, form), 0, units, 23, 274, 39, 8);
    // A time edit works in UTC unless told otherwise; the shutdown time is local.
    m_picker->setTimeSpec(Qt::LocalTime);
    m_picker->setDisplayFormat(u"HH:mm:ss"_s);
    PickerTyping::install(m_picker);
    connect(m_setShutdown, &QPushButton::clicked, this, &SystemPanel::setShutdownTime);
    // Only the user's own moves set the system volume; the controller moves it with a value
    // it has already applied, and a restore must never change the volume.
    connect(m_volume, &QSlider::actionTriggered, this, [this] {
        const int position = m_volume->sliderPosition();
        m_volumeLabel->setText(QString::number(position));
        m_volumeSetter.request(position);
    });
}

QString SystemPanel::shutdownTime() const
{
    return m_session.shutdownTime();
}

void SystemPanel::restoreShutdownTime(qint64 nowSecs)
{
    m_picker->setDateTime(
        QDateTime::fromSecsSinceEpoch(shutdownPickerMoment(m_session.shutdownTime(), nowSecs)));
}

void SystemPanel::restoreVolume()
{
    const QSignalBlocker blocker(m_volume);
    m_volume->setRange(0, 65535);
    const qint64 volume = GetSystemVolume();
    // Without a volume control (no sound card, no sound server) there is nothing to show or
    // set; tasks play all the same.
    const bool mixer = volume >= 0;
    m_volume->setValue(static_cast<int>(std::clamp<qint64>(volume, 0, 65535)));
    m_volume->setEnabled(mixer);
    m_volumeLabel->setText(mixer ? QString::number(volume) : u"—"_s);
    const QString tip = mixer ? QString() : u"找不到系统音量控制"_s;
    m_volume->setToolTip(tip);
    m_volumeLabel->setToolTip(tip);
}

void SystemPanel::setShutdownTime()
{
    const QString time = shutdownTimeFromPicker(m_picker->dateTime().toSecsSinceEpoch());
    // The time takes effect only once it is stored: a failed save keeps the time in force
    // that the file still holds, and says so instead of confirming.
    if (!m_session.setShutdownTime(time)) {
        m_prompts.warn(m_picker->window(), ProductInfo::messageCaption(),
                       SaveFailureMessage(u"关机时间"_s, u"仍按原来的关机时间执行。"_s));
        return;
    }
    m_prompts.inform(m_picker->window(), ProductInfo::messageCaption(), shutdownTimeSetMessage());
}

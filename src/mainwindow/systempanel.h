#pragma once

#include "volumesetter.h"

#include <QObject>

class CLedClock;
class CLinkStatic;
class DataSession;
class DialogUnits;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QTimeEdit;
class QWidget;
class UserPrompts;

// The lower left of the form: the system volume (slider 1056, number 1057), the scheduled
// shutdown (box 1076, picker 1044, "确定" 1075), the video edition's link 1123 and clock 1023.
class SystemPanel final : public QObject
{
    Q_OBJECT
public:
    SystemPanel(QWidget* form, const DialogUnits& units, DataSession& session,
                UserPrompts& prompts);

    QSlider* volumeSlider() const { return m_volume; }
    QLabel* volumeLabel() const { return m_volumeLabel; }
    QCheckBox* shutdownBox() const { return m_shutdownBox; }
    QTimeEdit* shutdownPicker() const { return m_picker; }
    QPushButton* shutdownButton() const { return m_setShutdown; }
    CLinkStatic* downloadLink() const { return m_link; }
    CLedClock* clock() const { return m_clock; }
    QString shutdownTime() const;
    VolumeSetter& volumeSetter() { return m_volumeSetter; }

    // Shows the shutdown time the session holds, on today's date, in the picker.
    void restoreShutdownTime(qint64 nowSecs);
    // Range 0..65535 and the current system volume; without a mixer the label shows "—" with
    // the tip "找不到系统音量控制" and the slider is disabled.
    void restoreVolume();

    // 1075: the picker's time of day becomes the shutdown time and is stored.
    void setShutdownTime();

private:
    DataSession& m_session;
    UserPrompts& m_prompts;
    QSlider* m_volume;
    QLabel* m_volumeLabel;
    QCheckBox* m_shutdownBox;
    QTimeEdit* m_picker;
    QPushButton* m_setShutdown;
    CLinkStatic* m_link;
    CLedClock* m_clock;
    // Last: its thread ends before the controls go.
    VolumeSetter m_volumeSetter;
};

#include "editingfixture.h"
#include "holidaytable.h"
#include "localmoment.h"
#include "momenttext.h"
#include "playbackport.h"
#include "poweroffrequester.h"
#include "scheduler.h"
#include "schedulerformstate.h"
#include "schedulertimers.h"
#include "simulatedtime.h"
#include "taskcommands.h"

#include <QDateTimeEdit>
#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

namespace {
qint64 localMs(const QString& full)
{
    return fromLocalMoment(parseFullMoment(full).moment) * 1000;
}

class NoRestDays final : public SchedulerFormState
{
public:
    bool restDayChecked(int) const override { return false; }
    bool shutdownEnabled() const override { return false; }
    QString shutdownTime() const override { return {}; }
};

class StartLog final : public PlaybackPort
{
public:
    explicit StartLog(const Clock& clock) : m_clock(clock) {}
    void playOccasion(const OccasionPlay& p) override
    {
        starts.append(formatTimeOfDay(toLocalMoment(m_clock.nowSecs())) + u' ' + p.taskName + u' ' +
                      p.playMode + u' ' + QString::number(p.volume));
    }
    void resumeOccasion(const OccasionPlay& p) override { playOccasion(p); }
    void interruptOccasion(quint64) override {}
    void forgetOccasion(quint64) override {}
    void stopPlayback() override {}
    void closePlayer() override {}
    QStringList starts;

private:
    const Clock& m_clock;
};

class NoPowerOff final : public PowerOffRequester
{
public:
    void requestPowerOff(Done) override {}
};
} // namespace

// The scheduler scans the same table the editing commands reload: a task added through the
// dialog starts in the first tick of its second, also when it was added a moment before.
class TestScheduleAfterEdit final : public QObject
{
    Q_OBJECT
private slots:
    void addedTaskStartsInItsSecond()
    {
        EditingFixture f;
        SimulatedClock clock(localMs(u"2024-06-10 07:59:50"_s));
        ManualTimerFacility base(clock);
        SchedulerTimers timers(clock, base);
        HolidayTable holidays;
        NoRestDays form;
        StartLog playback(clock);
        NoPowerOff power;
        Scheduler scheduler(timers, f.table, holidays, form, playback, power);
        scheduler.start();
        TaskCommands commands(f.editor, f.prompts, nullptr);

        whenModalShown([&](QWidget* dialog) {
            control<QLineEdit>(dialog, ControlId::Name)->setText(u"早操"_s);
            auto* start = control<QDateTimeEdit>(dialog, ControlId::StartTime);
            start->setTime(QTime(7, 59, 59));
            control<QDateTimeEdit>(dialog, ControlId::EndTime)->setTime(QTime(8, 30, 0));
            // The scheduler ticks on with the old table while the dialog is open.
            base.advanceTo(localMs(u"2024-06-10 07:59:58"_s) + 500);
            clickControl(dialog, ControlId::Ok);
        });
        commands.addTask();
        QVERIFY(playback.starts.isEmpty());
        base.advanceTo(localMs(u"2024-06-10 08:00:00"_s) + 500);
        QCOMPARE(playback.starts, QStringList{u"07:59:59 早操 顺序播放 60000"_s});
    }
};

QTEST_MAIN(TestScheduleAfterEdit)
#include "tst_scheduleafteredit.moc"

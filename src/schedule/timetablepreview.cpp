#include "timetablepreview.h"

#include "localmoment.h"
#include "secondguard.h"
#include "timetable.h"

namespace {

bool heard(TimetableChange::Kind kind)
{
    using Kind = TimetableChange::Kind;
    return kind == Kind::Stop || kind == Kind::Start || kind == Kind::Resume ||
           kind == Kind::Shutdown;
}

} // namespace

void previewTimetable(const TaskTable& tasks, const HolidayTable& holidays,
                      const SchedulerFormState& form, qint64 from, qint64 to,
                      const std::function<bool(qint64 at, const TimetableChange& change)>& sink)
{
    Timetable timetable(tasks, holidays, form);
    SecondGuard wall;
    qint64 s = from;
    bool takeUp = true;
    int lastOffset = toLocalMoment(s).utcOffsetSecs;
    while (s < to) {
        const int offset = toLocalMoment(s).utcOffsetSecs;
        // The program sees every second; here the last one before a change of the offset
        // counts as seen, so that the wall times a fall-back repeats are skipped as there.
        if (offset != lastOffset)
            wall.takeWallTime(s - 1 + lastOffset);
        lastOffset = offset;
        if (wall.takeWallTime(s + offset)) {
            for (const TimetableChange& change : timetable.handleSecond(s, takeUp)) {
                if (heard(change.kind) && !sink(s, change))
                    return;
            }
            takeUp = false;
        }
        s = timetable.nextEventAfter(s);
    }
}

#pragma once

#include "occasion.h"

#include <functional>

class HolidayTable;
class SchedulerFormState;
class TaskTable;

// Runs the timetable on a simulated clock as if the program were started at `from` (the
// start-up rule runs there) up to, not including, `to`, and hands every change a user hears
// (Stop, Start, Resume, Shutdown) with its second to `sink`, in order; a sink that returns
// false ends the run. Only the seconds at which something can happen are handled, in order,
// with the same rule as the program for local times that a fall-back of the UTC offset
// repeats. After a shutdown the run goes on with nothing under way.
void previewTimetable(const TaskTable& tasks, const HolidayTable& holidays,
                      const SchedulerFormState& form, qint64 from, qint64 to,
                      const std::function<bool(qint64 at, const TimetableChange& change)>& sink);

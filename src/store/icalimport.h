#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

// The dates of an iCalendar (.ics) file as holidays and make-up workdays. Every all-day
// event gives one date for each day it covers (its end is exclusive); an event whose summary
// marks a working day (it contains "班", as in "补班" or "上班") gives make-up workdays, every
// other one holidays. Yearly and other repeating events are expanded, up to `horizon` when
// the rule has no end of its own. Events at a time of day, cancelled ones and events
// without a usable start are left out and counted.
struct CalendarImport
{
    QStringList holidays; // "%Y-%m-%d", calendar order, each once
    QStringList workdays; // likewise; a date marked as a working day is no holiday
    int events = 0;       // all-day events taken
    int repeating = 0;    // of them, with a repeat rule
    int skipped = 0;      // events left out
    QString error;        // not empty: the file cannot be used and nothing may change

    bool ok() const { return error.isEmpty(); }
    // The earliest and latest date of both lists; empty when there is none.
    QString firstDate() const;
    QString lastDate() const;
};

CalendarImport parseCalendar(const QByteArray& ics, QDate horizon);
// Reads the file (at most a few megabytes) and parses it.
CalendarImport readCalendarFile(const QString& path, QDate horizon);

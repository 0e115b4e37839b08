#pragma once

#include "controlid.h"
#include "datasession.h"
#include "fakelist.h"
#include "scriptedprompts.h"
#include "taskeditor.h"
#include "taskfile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// One temporary data directory with the editing objects around it, as the main view holds
// them: the data session with the scheduler's table, the task list, the prompts and the editor.
struct EditingFixture
{
    explicit EditingFixture(const QList<TaskRecord>& tasks = {})
        : dir(prepare(tmp, tasks)), session(dir), table(session.tasks()), list(dir),
          editor(session, list)
    {
        session.load();
    }

    static QString prepare(const QTemporaryDir& tmp, const QList<TaskRecord>& tasks)
    {
        qputenv("TAVOLET_DATA_DIR", tmp.path().toUtf8());
        if (!tasks.isEmpty())
            WriteTaskFile(tmp.path(), tasks);
        return tmp.path();
    }

    QString path(const QString& name) const { return dir + u'/' + name; }
    QByteArray bytes(const QString& name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Every file of the data directory with its bytes, to show that nothing was written.
    QMap<QString, QByteArray> snapshot() const
    {
        QMap<QString, QByteArray> files;
        for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
            files.insert(name, bytes(name));
        return files;
    }

    // Makes a file impossible to replace or remove, also for root, so that saves fail while
    // the file stays readable; undone when the fixture ends.
    bool lockFile(const QString& name)
    {
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path(name)}) != 0)
            return false;
        locked.append(path(name));
        return true;
    }
    ~EditingFixture()
    {
        for (const QString& p : locked)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), p});
    }

    QTemporaryDir tmp;
    QStringList locked;
    QString dir;
    DataSession session;
    const TaskTable& table;
    FakeTaskList list;
    ScriptedPrompts prompts;
    TaskEditor editor;
};

template <typename T> T* control(const QWidget* dialog, int id)
{
    return ControlId::find<T>(dialog, id);
}

// Types into a widget the way a keyboard and an input method do: ASCII as key presses, other
// characters as committed input-method text.
inline void typeInto(QWidget* widget, const QString& text)
{
    widget->setFocus();
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80) {
            QTest::keyClick(widget, ch.toLatin1());
        } else {
            QInputMethodEvent event;
            event.setCommitString(QString(ch));
            QCoreApplication::sendEvent(widget, &event);
        }
    }
}

inline void clickControl(const QWidget* dialog, int id)
{
    QWidget* widget = control<QWidget>(dialog, id);
    QVERIFY2(widget, qPrintable(ControlId::objectName(id)));
    QVERIFY2(widget->isEnabled(), qPrintable(ControlId::objectName(id)));
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(8, widget->height() / 2));
}

// Puts a start and an end into a task dialog's pickers, so that confirming it saves a task
// that can play (an end equal to the start is refused).
inline void setTimes(const QWidget* dialog, QTime start = QTime(8, 0), QTime end = QTime(8, 10))
{
    control<QDateTimeEdit>(dialog, ControlId::StartTime)->setTime(start);
    control<QDateTimeEdit>(dialog, ControlId::EndTime)->setTime(end);
}

// Runs `act` on the modal dialog that the next call opens, once it is shown.
template <typename Act> void whenModalShown(Act act)
{
    QTimer::singleShot(0, qApp, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!QTest::qWaitFor([&] { return (modal = QApplication::activeModalWidget()); }, 5000))
            qFatal("no modal dialog was shown");
        act(modal);
    });
}

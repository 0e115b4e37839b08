#include "taskeditor.h"

#include "playlist.h"
#include "taskfile.h"
#include "tasklistaccess.h"
#include "taskname.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

QString TaskEditor::nameCheckMessage(NameCheck check, const QString& name)
{
    switch (check) {
    case NameCheck::Ok:
        break;
    case NameCheck::Empty:
        return u"请填写播放任务名称."_s;
    case NameCheck::Duplicate:
        return u"已有同名的播放任务,请填写其他名称."_s;
    case NameCheck::TooLong:
        return tooLongMessage(name);
    case NameCheck::Unsafe:
        return u"播放任务名称不能用作文件名,请不要使用 \\ / : * ? \" < > | 等字符,"
               u"也不要使用 song、date、复选控制、定时器时间设置 等名称,名称也不能过长."_s;
    }
    return {};
}

QString TaskEditor::movedTaskMessage()
{
    return u"所选的播放任务已被修改或删除(可能在另一个窗口中),没有改动任何任务.请在列表中重新选择."_s;
}

TaskEditor::TaskEditor(DataSession& session, TaskListAccess& list)
    : m_session(session), m_list(list)
{}

// Names are compared as the task file gives them back and as playlist files are named:
// trimmed. Two names that differ only in blanks at the ends would share one playlist file.
bool TaskEditor::nameHeldByOther(const QString& name, int exceptPosition) const
{
    const QString wanted = TrimmedTaskName(name);
    const QList<TaskRecord> tasks = ReadTaskFile(dataDir());
    for (int i = 0; i < tasks.size(); ++i) {
        if (i != exceptPosition && TrimmedTaskName(tasks.at(i).Name) == wanted)
            return true;
    }
    return false;
}

TaskEditor::NameCheck TaskEditor::checkNewName(const QString& name) const
{
    if (name.isEmpty())
        return NameCheck::Empty;
    if (TaskNameTooLong(name))
        return NameCheck::TooLong;
    if (!IsValidTaskName(name))
        return NameCheck::Unsafe;
    return nameHeldByOther(name, -1) ? NameCheck::Duplicate : NameCheck::Ok;
}

TaskEditor::NameCheck TaskEditor::checkChangedName(int filePosition, const QString& name) const
{
    if (name.isEmpty())
        return NameCheck::Ok;
    if (TaskNameTooLong(name))
        return NameCheck::TooLong;
    if (!IsValidTaskName(name))
        return NameCheck::Unsafe;
    // A task keeps its own name even where a hand-edited file gave another task the same one.
    if (TrimmedTaskName(name) == TrimmedTaskName(storedTask(filePosition).Name))
        return NameCheck::Ok;
    return nameHeldByOther(name, filePosition) ? NameCheck::Duplicate : NameCheck::Ok;
}

namespace {

QString lengthOf(const QString& name)
{
    const QString trimmed = TrimmedTaskName(name);
    return u"%1 个字，%2 个字节"_s.arg(trimmed.size()).arg(QFile::encodeName(trimmed).size());
}

} // namespace

QString TaskEditor::tooLongMessage(const QString& name)
{
    return u"播放任务名称不能用作文件名。任务名称太长：最多 %1 个汉字（或 %2 个英文字母、数字），"
           u"这个名称有 %3。播放列表保存在以任务名称命名的文件中，这台电脑的文件名最多 255 个字节。"_s
               .arg(kMaxTaskNameHanzi)
               .arg(kMaxTaskNameBytes)
               .arg(lengthOf(name));
}

QString TaskEditor::unstorablePlaylistsMessage(const QList<TaskRecord>& tasks)
{
    QStringList names;
    for (const TaskRecord& task : tasks) {
        if (TaskNameTooLong(task.Name) && !names.contains(task.Name))
            names.append(task.Name);
    }
    if (names.isEmpty())
        return {};
    QStringList lines{u"下列播放任务的播放列表不能保存在这台电脑上："_s};
    for (const QString& name : names)
        lines << u"“%1”（%2）"_s.arg(TrimmedTaskName(name), lengthOf(name));
    lines << u"原因: 任务名称太长。播放列表保存在以任务名称命名的文件中，这台电脑的文件名最多 255 "
             u"个字节，任务名称最多 %1 个汉字（或 %2 个英文字母、数字）；Windows 允许更长的名称。"_s
                 .arg(kMaxTaskNameHanzi)
                 .arg(kMaxTaskNameBytes)
          << u"这些任务播放时没有歌曲。请修改这些任务，把名称改短，再重新选择要播放的文件。"_s;
    return lines.join(u'\n');
}

TaskRecord TaskEditor::storedTask(int filePosition) const
{
    return ReadTaskFile(dataDir()).value(filePosition);
}

int TaskEditor::storedTaskCount() const
{
    return static_cast<int>(ReadTaskFile(dataDir()).size());
}

QStringList TaskEditor::readPlaylist(const QString& taskName) const
{
    return ReadPlaylist(dataDir(), taskName);
}

TaskEditor::Result TaskEditor::addTask(const TaskRecord& task, const QStringList& playlist)
{
    const Result result = m_session.addTask(task, playlist);
    if (result != Result::TaskNotSaved)
        m_list.showAllTasks();
    return result;
}

bool TaskEditor::stillStored(int filePosition, const TaskRecord& shown) const
{
    return m_session.stillStored(filePosition, shown);
}

TaskEditor::Result TaskEditor::modifyTask(int filePosition, const TaskRecord& shown,
                                          const TaskRecord& task, const QStringList& playlist)
{
    const Result result = m_session.modifyTask(filePosition, shown, task, playlist);
    if (result == Result::Saved || result == Result::PlaylistNotSaved)
        m_list.showAllTasks();
    return result;
}

DataSession::ZoneEdit TaskEditor::setTaskZones(const QString& taskName, const QStringList& zones,
                                               QString* reason)
{
    return m_session.setTaskZones(taskName, zones, reason);
}

TaskEditor::Result TaskEditor::deleteTask(int filePosition, const TaskRecord& shown)
{
    const Result result = m_session.deleteTask(filePosition, shown);
    if (result == Result::Saved)
        m_list.showAllTasks();
    return result;
}

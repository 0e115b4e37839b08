#pragma once

#include <QList>
#include <QObject>
#include <QString>

class DataSession;
class QAbstractButton;
class UserPrompts;

// The check boxes whose states live in "复选控制.ini": each saves its own state under its own
// key on every click, and all but "是否循环" are restored once at start-up. A click whose save
// fails is reported and a check box goes back to the stored state, so that what the scheduler
// sees is what the file holds.
class OptionBoxes final : public QObject
{
    Q_OBJECT
public:
    OptionBoxes(DataSession& session, UserPrompts& prompts, QObject* parent = nullptr);

    void add(QStringView key, QAbstractButton* box);
    // Checks each box whose value the session holds as on and clears the others. The play-mode
    // radio "循环播放" keeps its state: its key is written, never applied.
    void restore();
    QAbstractButton* box(QStringView key) const;

private:
    struct Entry
    {
        QString key;
        QAbstractButton* box;
    };
    void save(const QString& key, QAbstractButton* box);

    DataSession& m_session;
    UserPrompts& m_prompts;
    QList<Entry> m_entries;
};

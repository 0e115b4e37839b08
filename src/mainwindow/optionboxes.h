#pragma once

#include <QList>
#include <QObject>

class QAbstractButton;

// The check boxes whose states live in "复选控制.ini": each saves its own state under its own
// key on every click, and all but "是否循环" are restored once at start-up.
class OptionBoxes final : public QObject
{
    Q_OBJECT
public:
    explicit OptionBoxes(QString dataDir, QObject* parent = nullptr);

    void add(const QString& key, QAbstractButton* box);
    // Checks each box whose stored value is exactly "1" and clears the others. The play-mode
    // radio "循环播放" keeps its state: its key is written, never applied.
    void restore();
    QAbstractButton* box(const QString& key) const;

private:
    struct Entry
    {
        QString key;
        QAbstractButton* box;
    };
    QString m_dataDir;
    QList<Entry> m_entries;
};

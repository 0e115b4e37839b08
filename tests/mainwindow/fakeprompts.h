#pragma once

#include "userprompts.h"

#include <QStringList>

// Answers the program's questions in tests and records what was asked.
class FakePrompts final : public UserPrompts
{
public:
    bool answer = true;
    QStringList asked;
    QStringList informed;
    QString folder; // what the folder chooser returns

    void warn(QWidget*, const QString&, const QString& text) override { informed.append(text); }
    void inform(QWidget*, const QString&, const QString& text) override { informed.append(text); }
    bool askYesNo(QWidget*, const QString& caption, const QString& text) override
    {
        asked.append(caption + u'|' + text);
        return answer;
    }
    QStringList chooseMediaFiles(QWidget*) override { return {}; }
    QString chooseFolder(QWidget*, const QString&) override { return folder; }
};

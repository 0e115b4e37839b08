#pragma once

#include "userprompts.h"

#include <QList>
#include <QString>
#include <QStringList>

// Answers the editing prompts from a script and records every message shown.
class ScriptedPrompts final : public UserPrompts
{
public:
    struct Shown
    {
        QString kind; // "warn", "inform", "ask", "folder"
        QString caption;
        QString text;
    };

    void warn(QWidget*, const QString& caption, const QString& text) override
    {
        shown.append({QStringLiteral("warn"), caption, text});
    }
    void inform(QWidget*, const QString& caption, const QString& text) override
    {
        shown.append({QStringLiteral("inform"), caption, text});
    }
    bool askYesNo(QWidget*, const QString& caption, const QString& text) override
    {
        shown.append({QStringLiteral("ask"), caption, text});
        return answerYes;
    }
    QStringList chooseMediaFiles(QWidget*) override { return mediaFiles; }
    QString chooseFolder(QWidget*, const QString& prompt) override
    {
        shown.append({QStringLiteral("folder"), QString(), prompt});
        return folder;
    }

    QStringList texts(const QString& kind) const
    {
        QStringList result;
        for (const Shown& s : shown) {
            if (s.kind == kind)
                result.append(s.text);
        }
        return result;
    }

    bool answerYes = true;
    QStringList mediaFiles;
    QString folder;
    QList<Shown> shown;
};

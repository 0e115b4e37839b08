#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Every question and message the editing commands put to the user, and the file and folder
// choosers, go through this seam, so that tests can answer them without a person.
class UserPrompts
{
public:
    virtual ~UserPrompts() = default;

    // Warning icon, OK button.
    virtual void warn(QWidget* parent, const QString& caption, const QString& text) = 0;
    // Plain message box without icon, OK button.
    virtual void inform(QWidget* parent, const QString& caption, const QString& text) = 0;
    // Question icon, Yes and No; true on Yes.
    virtual bool askYesNo(QWidget* parent, const QString& caption, const QString& text) = 0;
    // The media file chooser; every chosen path in the order chosen, empty on cancel.
    virtual QStringList chooseMediaFiles(QWidget* parent) = 0;
    // A folder chooser titled with the prompt; empty on cancel.
    virtual QString chooseFolder(QWidget* parent, const QString& prompt) = 0;
};

// The real dialogs: Qt message boxes with Chinese button texts, Qt's own file and folder
// dialogs (the same on every desktop, and usable under the offscreen platform).
class QtUserPrompts final : public UserPrompts
{
public:
    void warn(QWidget* parent, const QString& caption, const QString& text) override;
    void inform(QWidget* parent, const QString& caption, const QString& text) override;
    bool askYesNo(QWidget* parent, const QString& caption, const QString& text) override;
    QStringList chooseMediaFiles(QWidget* parent) override;
    QString chooseFolder(QWidget* parent, const QString& prompt) override;

    static QtUserPrompts& instance();
};

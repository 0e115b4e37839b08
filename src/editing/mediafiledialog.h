#pragma once

#include <QFileDialog>
#include <QStringList>

// The open dialog of "添加媒体文件": several files at once, the media filter list with its
// first entry chosen. Qt's own dialog is used: it has no limit on how many names come back.
class MediaFileDialog final : public QFileDialog
{
    Q_OBJECT
public:
    explicit MediaFileDialog(QWidget* parent = nullptr);

    // The filter list as display text and patterns, in the Windows "text|pattern|" form.
    static QString windowsFilterList();
    // The same list as Qt name filters ("text (patterns)").
    static QStringList nameFilterList();
};

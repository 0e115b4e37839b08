#include "mediafiledialog.h"

#include <QHeaderView>
#include <QTreeView>

using namespace Qt::Literals::StringLiterals;

MediaFileDialog::MediaFileDialog(QWidget* parent) : QFileDialog(parent)
{
    setObjectName(u"tavoletMediaFileDialog"_s);
    setWindowTitle(u"打开"_s);
    // Sizes, kinds and dates help to tell recordings apart.
    setViewMode(QFileDialog::Detail);
    // Wide enough for the whole modification date ("2026/12/25 08:00") beside the names.
    resize(720, 440);
    if (auto* files = findChild<QTreeView*>(u"treeView"_s))
        files->header()->resizeSection(
            3, files->fontMetrics().horizontalAdvance(u"2026/12/25 08:00"_s) + 24);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFiles);
    // The display texts already name their patterns, so the patterns are not shown twice.
    setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    const QStringList filters = nameFilterList();
    setNameFilters(filters);
    selectNameFilter(filters.constFirst());
}

QString MediaFileDialog::windowsFilterList()
{
    return u"媒体文件(所有类型)|*.*|Mp3 File(*.mp3)|*.mp3|VOB File(*.VOB)|*.VOB|"
           u"RM  File(*.rm) |*.rm|Mp4 File(*.mp4)|*.mp4|SWF File(*.swf)|*.swf|"
           u"MIDI File(*.midi)|*.midi|MOV File(*.mov)|*.mov|DVD File(*.dvd)|*.dvd|"
           u"MPEG File(*.mpeg)|*.mpeg|Asf File(*.asf)|*.asf|Wma File(*.wma)|*.wma|"
           u"Video File(*.dat)|*.dat|Wave File(*.wav)|*.wav|AVI File(*.avi)|*.avi|"
           u"Movie File(*.mov)|*.mov|Media File(*.wmv)|*.wmv|"
           u"Mid File(*.mid;*,rmi)|*.mid;*.rmi|MPEG File(*.mpeg)|*.mpeg|All File(*.*)|*.*||"_s;
}

QStringList MediaFileDialog::nameFilterList()
{
    QStringList filters;
    const QStringList parts = windowsFilterList().split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts.at(i).isEmpty())
            break;
        QStringList patterns = parts.at(i + 1).split(u';', Qt::SkipEmptyParts);
        // "*.*" means every file on Windows, also one without a dot; "*" says so here.
        for (QString& pattern : patterns) {
            if (pattern == u"*.*")
                pattern = u"*"_s;
        }
        filters.append(parts.at(i) + u" ("_s + patterns.join(u' ') + u')');
    }
    return filters;
}

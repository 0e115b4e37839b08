#include "chineseui.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QListView>
#include <QLocale>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

bool g_loaded = false;

// Texts that Qt's Chinese translation of this Qt version lacks.
class MissingTexts final : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* = nullptr,
                      int = -1) const override
    {
        const QLatin1StringView ctx(context ? context : "");
        const QLatin1StringView text(sourceText ? sourceText : "");
        if (ctx == "QAbstractFileIconProvider"_L1 || ctx == "QFileSystemModel"_L1) {
            if (text == "Folder"_L1)
                return u"文件夹"_s;
            if (text == "Drive"_L1)
                return u"驱动器"_s;
            if (text == "File"_L1)
                return u"文件"_s;
            if (text == "Unknown"_L1)
                return u"未知"_s;
        }
        // Qt's translation says "体积" (volume); a Chinese desktop's file lists say "大小".
        if (ctx == "QFileSystemModel"_L1 && text == "Size"_L1)
            return u"大小"_s;
        return {};
    }

    bool isEmpty() const override { return false; }
};

// The file model formats its "修改日期" column with the session's locale; under an English or
// C session that would read "25 Dec 2026". This shows the dates in the program's locale.
class ChineseDates final : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && index.column() == 3) {
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel()))
                return QLocale().toString(files->lastModified(mapToSource(index)),
                                          QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Widens the chooser's list of places (computer, the folders beside the current one) so that
// its names are read whole, up to a third of the chooser.
void fitPlaces(QFileDialog* dialog)
{
    auto* places = dialog->findChild<QListView*>(u"sidebar"_s);
    auto* splitter = dialog->findChild<QSplitter*>(u"splitter"_s);
    if (!places || !splitter || splitter->count() != 2 || !places->model())
        return;
    const int needed = places->sizeHintForColumn(0) + 2 * places->frameWidth() +
                       places->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, places);
    const QList<int> sizes = splitter->sizes();
    const int total = sizes.at(0) + sizes.at(1);
    const int width = std::min(needed, total / 3);
    if (width > sizes.at(0))
        splitter->setSizes({width, total - width});
}

// Sizes the chooser's size, kind and date columns to their contents (a whole "562.54 KiB"),
// leaving the rest to the names, each time the file system thread has filled a folder in.
void fitColumns(QFileDialog* dialog)
{
    auto* files = dialog->findChild<QTreeView*>(u"treeView"_s);
    if (!files || !files->model() || files->property("tavoletFitsColumns").toBool())
        return;
    files->setProperty("tavoletFitsColumns", true);
    auto* pending = new QTimer(files);
    pending->setSingleShot(true);
    pending->setInterval(0);
    QObject::connect(pending, &QTimer::timeout, files, [files] {
        QHeaderView* header = files->header();
        if (header->count() < 4)
            return;
        const int available = files->viewport()->width();
        int others = 0;
        for (int column = 1; column < 4; ++column) {
            const int wanted =
                std::max(static_cast<QAbstractItemView*>(files)->sizeHintForColumn(column),
                         header->sectionSizeHint(column));
            header->resizeSection(column, std::min(wanted, available / 4));
            others += header->sectionSize(column);
        }
        header->resizeSection(0, std::max(available - others, available / 4));
    });
    QAbstractItemModel* model = files->model();
    QObject::connect(model, &QAbstractItemModel::dataChanged, pending, qOverload<>(&QTimer::start));
    QObject::connect(model, &QAbstractItemModel::rowsInserted, pending,
                     qOverload<>(&QTimer::start));
    QObject::connect(model, &QAbstractItemModel::layoutChanged, pending,
                     qOverload<>(&QTimer::start));
    pending->start();
}

// Gives every Qt file chooser of the program the Chinese dates before it is first shown.
class FileDialogWatcher final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<QFileDialog*>(watched);
                dialog && dialog->testOption(QFileDialog::DontUseNativeDialog)) {
                if (!dialog->proxyModel())
                    dialog->setProxyModel(new ChineseDates(dialog));
                fitPlaces(dialog);
                fitColumns(dialog);
            }
        }
        return false;
    }
};

} // namespace

void ChineseUi::install(QCoreApplication& app)
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto* qtTexts = new QTranslator(&app);
    g_loaded = qtTexts->load(QLocale(QLocale::Chinese, QLocale::China), u"qtbase"_s, u"_"_s,
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (g_loaded)
        QCoreApplication::installTranslator(qtTexts);
    // Installed last, asked first: only the texts it knows.
    QCoreApplication::installTranslator(new MissingTexts(&app));
    app.installEventFilter(new FileDialogWatcher(&app));
}

bool ChineseUi::qtTranslationsLoaded()
{
    return g_loaded;
}

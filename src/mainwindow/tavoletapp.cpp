#include "tavoletapp.h"

#include "datadir.h"
#include "mainframe.h"
#include "playerwarmup.h"
#include "productinfo.h"
#include "tavoletdoc.h"
#include "tavoletview.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

using namespace Qt::Literals::StringLiterals;

CTavoletApp::CTavoletApp() = default;
CTavoletApp::~CTavoletApp() = default;

bool CTavoletApp::InitInstance()
{
    QCoreApplication::setApplicationName(ProductInfo::appTitle());
    // The program speaks Chinese whatever the locale: Qt's own buttons too ("是", "否").
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(u"qtbase_zh_CN"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);

    m_doc = std::make_unique<CTavoletDoc>();
    if (!m_doc->OnNewDocument())
        return false;
    ViewEnvironment environment;
    environment.dataDir = ResolveDataDir();
    RemoveStaleTempFiles(environment.dataDir);
    environment.skinDirectories = {QCoreApplication::applicationDirPath(), environment.dataDir};
    m_frame = std::make_unique<CMainFrame>();
    auto* view = new CTavoletView(environment, m_frame.get());
    m_frame->setView(view);
    view->OnInitialUpdate();
    m_frame->show();
    // Once the window is up, read the media libraries in, so the first task starts on time.
    m_warmUp = std::make_unique<PlayerWarmUp>();
    QTimer::singleShot(0, m_warmUp.get(), &PlayerWarmUp::start);
    return true;
}

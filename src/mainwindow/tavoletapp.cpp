#include "tavoletapp.h"

#include "chineseui.h"
#include "datadir.h"
#include "dialogunits.h"
#include "mainframe.h"
#include "productinfo.h"
#include "remotecommands.h"
#include "singleinstance.h"
#include "tavoletdoc.h"
#include "tavoletview.h"
#include "userprompts.h"

#include <QApplication>
#include <QDir>

using namespace Qt::Literals::StringLiterals;

CTavoletApp::CTavoletApp() = default;
CTavoletApp::~CTavoletApp() = default;

bool CTavoletApp::InitInstance()
{
    QCoreApplication::setApplicationName(ProductInfo::appTitle());
    // The program speaks Chinese whatever the session's language, Qt's own texts too.
    ChineseUi::install(*QCoreApplication::instance());
    // Menus, the status bar, tooltips and message boxes in the forms' 宋体 9 pt too, as on a
    // Chinese Windows desktop: one CJK face for the whole window, not a sans face beside it.
    QApplication::setFont(DialogUnits::dialogFont());

    ViewEnvironment environment;
    environment.dataDir = ResolveDataDir();
    if (!holdDataDir(environment.dataDir))
        return false;
    m_doc = std::make_unique<CTavoletDoc>(environment.dataDir);
    if (!m_doc->OnNewDocument())
        return false;
    RemoveStaleTempFiles(environment.dataDir);
    environment.skinDirectories = {QCoreApplication::applicationDirPath(), environment.dataDir};
    environment.session = &m_doc->session();
    // What other programs write to the folder (a copy on another computer sharing it,
    // tavolet-cli) reaches the lists and the scheduler within two seconds.
    environment.followFolder = true;
    environment.face = u"窗口"_s;
    m_frame = std::make_unique<CMainFrame>();
    auto* view = new CTavoletView(environment, m_frame.get());
    m_frame->setView(view);
    view->OnInitialUpdate();
    if (m_startMinimized)
        m_frame->showMinimizedAtStart();
    else
        m_frame->show();
    QObject::connect(m_instance.get(), &SingleInstance::activationRequested, m_frame.get(),
                     &CMainFrame::bringToFront);
    // tavolet-cli announce / emergency reach the engine through the folder's channel.
    m_instance->setCommandHandler([view](const QByteArray& json, SingleInstance::Reply reply) {
        handleRemoteCommand(view->engine(), json, reply);
    });
    return true;
}

QString CTavoletApp::heldWithoutWindowMessage(const QString& dataDir)
{
    return u"定时播放正在后台运行（没有窗口的 tavolet-headless 服务），使用的是这个数据文件夹：\n"
           u"%1\n\n"
           u"要在这个窗口中修改任务，请先停止后台服务：\n"
           u"    systemctl --user stop tavolet-headless\n"
           u"修改完成、关闭窗口后，再启动它：\n"
           u"    systemctl --user start tavolet-headless"_s.arg(QDir::toNativeSeparators(dataDir));
}

bool CTavoletApp::holdDataDir(const QString& dataDir)
{
    m_instance = std::make_unique<SingleInstance>(dataDir);
    switch (m_instance->claim()) {
    case SingleInstance::Outcome::Primary:
        return true;
    case SingleInstance::Outcome::Notified:
        m_exitCode = 0;
        // The holder is the program without a window: nothing came forward, so say why.
        if (!m_instance->holderHasWindow())
            QtUserPrompts::instance().warn(nullptr, ProductInfo::messageCaption(),
                                           heldWithoutWindowMessage(dataDir));
        return false;
    case SingleInstance::Outcome::Unreachable:
        qWarning("tavolet: 数据文件夹 %s 上已有本软件在运行，但它没有回答 "
                 "(another copy is running on this folder but does not answer)",
                 qPrintable(dataDir));
        return false;
    case SingleInstance::Outcome::Unguarded:
        // Better a bell rung twice than none: run without the guard.
        qWarning("tavolet: 无法防止数据文件夹 %s 上再启动一个本软件，仍然运行：%s "
                 "(cannot guard the folder against a second copy)",
                 qPrintable(dataDir), qPrintable(m_instance->errorString()));
        return true;
    }
    return false;
}

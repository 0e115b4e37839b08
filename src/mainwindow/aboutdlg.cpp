#include "aboutdlg.h"

#include "formcontrol.h"
#include "linkstatic.h"
#include "productinfo.h"
#include "programicons.h"
#include "shellcommands.h"

#include <QLabel>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent), m_link(new CLinkStatic(u"欢迎访问我们的网站，获取最新版本"_s, this))
{
    setObjectName(u"dialog100"_s);
    setWindowTitle(u"关于"_s);
    setFont(DialogUnits::dialogFont());
    const DialogUnits units(font());
    setFixedSize(units.rect(0, 0, 235, 78).size());

    auto* icon = placeControl(new QLabel(this), 0, units, 11, 14, 21, 21);
    icon->setPixmap(ProgramIcon().pixmap(icon->size()));
    placeControl(new QLabel(ProductInfo::windowTitle() + u" 1.0 版"_s, this), 0, units, 40, 10, 150,
                 10);
    placeControl(new QLabel(u"版权所有 (C) 2026"_s, this), 0, units, 40, 24, 150, 10);
    placeControl(m_link, 1126, units, 40, 40, 150, 10);
    m_link->SetURL(ProductInfo::homepageUrl());
    m_link->SetUnderline(1);

    auto* ok = placeControl(new QPushButton(u"确定"_s, this), 1, units, 178, 7, 50, 14);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* homepage = placeControl(new QPushButton(u"主页"_s, this), 1078, units, 178, 26, 50, 14);
    homepage->hide();
    auto* shell = new ShellCommands(this);
    connect(homepage, &QPushButton::clicked, shell, &ShellCommands::OpenHomepage);
}

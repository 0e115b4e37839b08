#include "consoledialog.h"

#include "consolesecrets.h"
#include "selfsignedcertificate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

ConsoleDialog::ConsoleDialog(QString dataDir, QWidget* parent)
    : QDialog(parent), m_dataDir(std::move(dataDir)), m_stored(ConsoleSettings::read(m_dataDir)),
      m_enabled(new QCheckBox(u"开启网页管理"_s)), m_port(new QSpinBox), m_listen(new QComboBox),
      m_password(new QLineEdit), m_again(new QLineEdit),
      m_https(new QCheckBox(u"使用 HTTPS（推荐）"_s)), m_fingerprint(new QLabel),
      m_error(new QLabel)
{
    setObjectName(u"consoleDialog"_s);
    setWindowTitle(u"网页管理"_s);
    m_enabled->setObjectName(u"consoleEnabled"_s);
    m_port->setObjectName(u"consolePort"_s);
    m_listen->setObjectName(u"consoleListen"_s);
    m_password->setObjectName(u"consolePassword"_s);
    m_again->setObjectName(u"consolePasswordAgain"_s);
    m_https->setObjectName(u"consoleHttps"_s);
    m_fingerprint->setObjectName(u"consoleFingerprint"_s);
    m_error->setObjectName(u"consoleError"_s);

    m_enabled->setChecked(m_stored.enabled);
    m_port->setRange(1, 65535);
    m_port->setValue(m_stored.port);
    m_listen->addItem(u"所有地址"_s, QString());
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        if (a.isLinkLocal())
            continue;
        m_listen->addItem(a.toString(), a.toString());
    }
    int index = m_listen->findData(m_stored.listen);
    if (index < 0) {
        m_listen->addItem(m_stored.listen, m_stored.listen);
        index = m_listen->count() - 1;
    }
    m_listen->setCurrentIndex(index);
    for (QLineEdit* e : {m_password, m_again}) {
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(1024);
    }
    m_password->setPlaceholderText(
        m_stored.passwordHash.isEmpty()
            ? u"至少 %1 个字符"_s.arg(ConsoleSettings::kMinPasswordLength)
            : u"不修改请留空"_s);
    m_https->setChecked(m_stored.https);
    const SelfSignedCertificate cert = SelfSignedCertificate::load(m_dataDir);
    m_fingerprint->setWordWrap(true);
    m_fingerprint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_fingerprint->setText(cert.isNull() ? u"证书在开启网页管理时生成。"_s
                                         : u"证书 SHA-256 指纹：\n"_s + cert.fingerprint);
    m_error->setStyleSheet(u"color: #c00000"_s);
    m_error->setWordWrap(true);
    m_error->hide();

    auto* form = new QFormLayout;
    form->addRow(u"端口:"_s, m_port);
    form->addRow(u"监听地址:"_s, m_listen);
    form->addRow(u"密码:"_s, m_password);
    form->addRow(u"再输入一次:"_s, m_again);
    form->addRow(QString(), m_https);
    form->addRow(QString(), m_fingerprint);
    auto* warning = new QLabel(u"只在校内网络中使用，切勿通过路由器开放到互联网。"
                               u"只有在无人能窃听的封闭网络中才关闭 HTTPS。"_s);
    warning->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &ConsoleDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_enabled, &QCheckBox::toggled, this, &ConsoleDialog::updateEnabled);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_enabled);
    layout->addLayout(form);
    layout->addWidget(warning);
    layout->addWidget(m_error);
    layout->addWidget(buttons);
    setMinimumWidth(440);
    updateEnabled();
}

void ConsoleDialog::updateEnabled()
{
    const bool on = m_enabled->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_port, m_listen, m_password, m_again, m_https})
        w->setEnabled(on);
}

void ConsoleDialog::showError(const QString& text)
{
    m_error->setText(text);
    m_error->show();
}

void ConsoleDialog::accept()
{
    ConsoleSettings s = ConsoleSettings::read(m_dataDir);
    s.enabled = m_enabled->isChecked();
    m_summary.clear();
    if (s.enabled) {
        const QString password = m_password->text();
        if (password != m_again->text()) {
            showError(u"两次输入的密码不一样。"_s);
            m_again->setFocus();
            return;
        }
        if (!password.isEmpty() || s.passwordHash.isEmpty()) {
            if (const QString problem = passwordProblem(password); !problem.isEmpty()) {
                showError(problem);
                m_password->setFocus();
                return;
            }
            ConsoleSecrets::init();
            s.passwordHash = ConsoleSecrets::hash(password.toUtf8());
        }
        s.port = static_cast<quint16>(m_port->value());
        s.listen = m_listen->currentData().toString();
        s.https = m_https->isChecked();
        QString fingerprint;
        if (s.https) {
            QString error;
            const SelfSignedCertificate cert = SelfSignedCertificate::ensure(m_dataDir, &error);
            if (cert.isNull()) {
                showError(error);
                return;
            }
            fingerprint = cert.fingerprint;
        }
        const QString host = s.listen.isEmpty() ? u"本机地址"_s : s.listen;
        m_summary = u"网页管理已开启：%1://%2:%3/"_s.arg(s.https ? u"https"_s : u"http"_s, host)
                        .arg(s.port);
        if (!fingerprint.isEmpty())
            m_summary += u"\n证书 SHA-256 指纹：\n"_s + fingerprint;
    }
    if (!s.write(m_dataDir)) {
        showError(u"网页管理的设置未能保存。"_s);
        m_summary.clear();
        return;
    }
    QDialog::accept();
}

#include "outputdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

OutputDialog::OutputDialog(const AudioOutputSettings& current,
                           const QList<std::pair<QString, QString>>& devices,
                           const AudioOutputSettings::ServerConfig& server, QWidget* parent)
    : QDialog(parent),
      m_local(new QRadioButton(AudioOutputSettings::kindText(AudioOutputSettings::Kind::Local))),
      m_broadcast(
          new QRadioButton(AudioOutputSettings::kindText(AudioOutputSettings::Kind::Broadcast))),
      m_device(new QComboBox), m_stream(new QLineEdit), m_latency(new QSpinBox),
      m_error(new QLabel), m_latencySource(new QLabel)
{
    setObjectName(u"outputDialog"_s);
    setWindowTitle(u"声音输出"_s);
    m_local->setObjectName(u"outputLocal"_s);
    m_broadcast->setObjectName(u"outputBroadcast"_s);
    m_device->setObjectName(u"outputDevice"_s);
    m_stream->setObjectName(u"outputStream"_s);
    m_latency->setObjectName(u"outputLatency"_s);

    m_device->addItem(u"默认设备"_s, u"auto"_s);
    for (const auto& [name, description] : devices)
        if (name != u"auto")
            m_device->addItem(description.isEmpty() ? name : description, name);
    int index = m_device->findData(current.device);
    if (index < 0) {
        // A device that is not there now (unplugged) stays chosen, by its name.
        m_device->addItem(current.device, current.device);
        index = m_device->count() - 1;
    }
    m_device->setCurrentIndex(index);

    m_stream->setText(current.stream);
    m_stream->setPlaceholderText(QString::fromLatin1(AudioOutputSettings::kDefaultStream));
    m_latency->setRange(-1, AudioOutputSettings::kMaxLatencyMs);
    m_latency->setSingleStep(10);
    m_latency->setSuffix(u" 毫秒"_s);
    const int automatic =
        server.bufferMs >= 0 ? server.bufferMs : AudioOutputSettings::kDefaultLatencyMs;
    m_latency->setSpecialValueText(u"按 snapserver 配置（%1 毫秒）"_s.arg(automatic));
    m_latencySource->setObjectName(u"outputLatencySource"_s);
    m_latencySource->setWordWrap(true);
    m_latencySource->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_latencySource->setText(
        (server.bufferMs >= 0
             ? u"snapserver 配置的 buffer 为 %1 毫秒：%2（%3）"_s.arg(automatic)
             : u"snapserver 配置未设 buffer，按默认 %1 毫秒：%2（%3）"_s.arg(automatic))
            .arg(server.path, server.origin));
    m_latency->setValue(current.latencyMs < 0 ? -1 : current.latencyMs);

    auto* broadcastForm = new QFormLayout;
    broadcastForm->addRow(u"广播流地址:"_s, m_stream);
    broadcastForm->addRow(u"延迟:"_s, m_latency);
    broadcastForm->addRow(QString(), m_latencySource);
    auto* hint =
        new QLabel(u"snapserver 配置（%1 的 [stream] 一节）需要这一行：\n"
                   "source = tcp://127.0.0.1:4953?name=Tavolet&mode=server"_s.arg(server.path));
    hint->setObjectName(u"outputHint"_s);
    hint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    hint->setWordWrap(true);
    m_error->setObjectName(u"outputError"_s);
    m_error->setStyleSheet(u"color: #c00000"_s);
    m_error->hide();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &OutputDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_local);
    auto* localForm = new QFormLayout;
    localForm->addRow(u"设备:"_s, m_device);
    layout->addLayout(localForm);
    layout->addSpacing(8);
    layout->addWidget(m_broadcast);
    layout->addLayout(broadcastForm);
    layout->addWidget(hint);
    layout->addWidget(m_error);
    layout->addWidget(new QLabel(u"更改从下一首开始生效。"_s));
    layout->addWidget(buttons);

    (current.kind == AudioOutputSettings::Kind::Broadcast ? m_broadcast : m_local)
        ->setChecked(true);
    connect(m_local, &QRadioButton::toggled, this, &OutputDialog::updateEnabled);
    connect(m_stream, &QLineEdit::textEdited, m_error, &QLabel::hide);
    updateEnabled();
}

void OutputDialog::updateEnabled()
{
    const bool local = m_local->isChecked();
    m_device->setEnabled(local);
    m_stream->setEnabled(!local);
    m_latency->setEnabled(!local);
    m_latencySource->setEnabled(!local);
}

AudioOutputSettings OutputDialog::settings() const
{
    AudioOutputSettings s;
    s.kind = m_broadcast->isChecked() ? AudioOutputSettings::Kind::Broadcast
                                      : AudioOutputSettings::Kind::Local;
    s.device = m_device->currentData().toString();
    s.stream = m_stream->text().trimmed();
    if (s.stream.isEmpty())
        s.stream = QString::fromLatin1(AudioOutputSettings::kDefaultStream);
    s.latencyMs = m_latency->value();
    return s;
}

void OutputDialog::accept()
{
    QString host;
    quint16 port = 0;
    if (m_broadcast->isChecked() &&
        !AudioOutputSettings::splitStream(settings().stream, host, port)) {
        m_error->setText(u"广播流地址应为“主机:端口”，例如 127.0.0.1:4953"_s);
        m_error->show();
        m_stream->setFocus();
        return;
    }
    QDialog::accept();
}

#include "livepagingpage.h"

#include "announcement.h"
#include "announcements.h"
#include "engine.h"
#include "livevoice.h"
#include "outputrouter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// The meter in decibels below full scale, 60 dB across: speech shows in its upper half.
int meterPercent(float level)
{
    if (level <= 0.0f)
        return 0;
    const double db = 20.0 * std::log10(double(level));
    return qBound(0, int(std::lround((db + 60.0) * 100.0 / 60.0)), 100);
}

QString clockText(qint64 ms)
{
    const qint64 s = ms / 1000;
    return u"%1:%2"_s.arg(s / 60, 2, 10, QChar(u'0')).arg(s % 60, 2, 10, QChar(u'0'));
}

} // namespace

LivePagingPage::LivePagingPage(Engine& engine, QWidget* parent) : QWidget(parent), m_engine(engine)
{
    setObjectName(u"livePagingPage"_s);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_input = new QComboBox(this);
    m_input->setObjectName(u"liveInput"_s);
    m_input->setMinimumWidth(320);
    auto* refresh = new QPushButton(u"刷新"_s, this);
    refresh->setObjectName(u"liveRefresh"_s);
    auto* inputRow = new QHBoxLayout;
    inputRow->addWidget(m_input, 1);
    inputRow->addWidget(refresh);
    form->addRow(u"话筒（输入）："_s, inputRow);

    m_zones = new QListWidget(this);
    m_zones->setObjectName(u"liveZones"_s);
    m_zones->setMaximumHeight(96);
    (new QListWidgetItem(AnnouncementWords::WholeCampus, m_zones))->setCheckState(Qt::Checked);
    for (const Zone& zone : engine.output().zones().zones())
        (new QListWidgetItem(zone.name, m_zones))->setCheckState(Qt::Unchecked);
    form->addRow(u"广播分区："_s, m_zones);

    m_meter = new QProgressBar(this);
    m_meter->setObjectName(u"liveMeter"_s);
    m_meter->setRange(0, 100);
    m_meter->setTextVisible(false);
    m_meter->setMaximumHeight(14);
    form->addRow(u"输入音量："_s, m_meter);
    layout->addLayout(form);

    m_notice = new QLabel(this);
    m_notice->setObjectName(u"liveNotice"_s);
    m_notice->setWordWrap(true);
    m_notice->setStyleSheet(u"color: #a05000;"_s);
    layout->addWidget(m_notice);
    m_allowLocal =
        new QCheckBox(u"本机扬声器不在话筒旁（例如本机声卡接到广播功放），允许从本机放出"_s, this);
    m_allowLocal->setObjectName(u"liveAllowLocal"_s);
    layout->addWidget(m_allowLocal);

    m_talk = new QPushButton(u"开始喊话"_s, this);
    m_talk->setObjectName(u"liveTalk"_s);
    m_talk->setMinimumHeight(44);
    QFont big = m_talk->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    m_talk->setFont(big);
    layout->addWidget(m_talk);
    m_state = new QLabel(this);
    m_state->setObjectName(u"liveState"_s);
    m_state->setWordWrap(true);
    layout->addWidget(m_state);
    auto* hint = new QLabel(u"提示：按空格键开始喊话，再按一次空格键结束。"_s, this);
    hint->setStyleSheet(u"color: #606060;"_s);
    layout->addWidget(hint);
    layout->addStretch(1);

    connect(m_talk, &QPushButton::clicked, this, &LivePagingPage::toggleTalk);
    connect(refresh, &QPushButton::clicked, this, &LivePagingPage::refreshInputs);
    // The space bar anywhere on the page; a held key does not repeat it.
    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), this);
    space->setContext(Qt::WidgetWithChildrenShortcut);
    space->setAutoRepeat(false);
    connect(space, &QShortcut::activated, this, &LivePagingPage::toggleTalk);
    connect(m_input, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_id && isVisible())
            startMeter();
    });
    // Checking 全校 clears the zones; a zone clears 全校; none checked means 全校.
    connect(m_zones, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (item->checkState() == Qt::Checked) {
            const QSignalBlocker block(m_zones);
            const bool whole = m_zones->row(item) == 0;
            for (int i = 0; i < m_zones->count(); ++i)
                if ((i == 0) != whole)
                    m_zones->item(i)->setCheckState(Qt::Unchecked);
        }
        updateState();
    });
    connect(m_allowLocal, &QCheckBox::toggled, this, &LivePagingPage::updateState);
    connect(&m_engine, &Engine::announcementEnded, this, [this](quint64 id, const QString& how) {
        if (id != m_id)
            return;
        m_id = 0;
        m_state->setStyleSheet(QString());
        m_state->setText(u"喊话已结束（%1）：%2"_s.arg(clockText(m_since.elapsed()), how));
        updateState();
        if (how != u"被停止"_s) {
            message(u"喊话已结束：%1"_s.arg(how));
            refreshInputs();
        }
        if (isVisible())
            startMeter();
    });
    connect(&m_engine, &Engine::emergencyChanged, this, &LivePagingPage::updateState);
    connect(&m_engine.output(), &OutputRouter::statusChanged, this, &LivePagingPage::updateState);

    m_tick = new QTimer(this);
    m_tick->setInterval(50);
    connect(m_tick, &QTimer::timeout, this, &LivePagingPage::tick);
    refreshInputs();
    updateState();
}

// The microphone is not left open behind a closed dialog.
LivePagingPage::~LivePagingPage()
{
    if (m_id)
        m_engine.endAnnouncement(AnnouncementWords::FromWindow, m_id);
}

void LivePagingPage::refreshInputs()
{
    const QString chosen = m_input->currentData().toString();
    const LiveVoice::Sources sources = LiveVoice::sources();
    {
        const QSignalBlocker block(m_input);
        m_input->clear();
        for (const LiveVoice::Source& s : sources.list)
            m_input->addItem(s.description.isEmpty() ? s.name : s.description, s.name);
        int at = m_input->findData(chosen);
        if (at < 0)
            at = m_input->findData(sources.defaultName);
        if (at >= 0)
            m_input->setCurrentIndex(at);
    }
    if (!sources.error.isEmpty())
        m_state->setText(u"无法列出话筒：%1"_s.arg(sources.error));
    else if (sources.list.isEmpty())
        m_state->setText(u"声音服务器上没有可用的话筒（输入）。"_s);
    if (!m_id && isVisible())
        startMeter();
    updateState();
}

QStringList LivePagingPage::chosenZones() const
{
    QStringList zones;
    for (int i = 1; i < m_zones->count(); ++i)
        if (m_zones->item(i)->checkState() == Qt::Checked)
            zones << m_zones->item(i)->text();
    return zones;
}

void LivePagingPage::updateState()
{
    const bool here = m_engine.liveHeardHere(chosenZones());
    const bool broadcast = m_engine.output().broadcasting();
    if (here) {
        const QString local = m_engine.output().zones().localZone();
        m_notice->setText(
            broadcast ? u"注意：所选分区包含本机（%1分区），喊话声也会从这台电脑的扬声器放出；"
                        u"话筒就在这台电脑旁时会产生啸叫。"_s.arg(local)
                      : u"注意：现在没有全校广播（声音输出为本机，或广播服务器连接不上），"
                        u"喊话声只会从这台电脑的扬声器放出；话筒就在旁边时会产生啸叫。"
                        u"请戴耳机、把话筒移开，或在“声音输出”中选择全校广播。"_s);
    }
    m_notice->setVisible(here);
    m_allowLocal->setVisible(here);
    const bool emergency = m_engine.emergencyActive();
    const bool ready = m_input->count() > 0 && (!here || m_allowLocal->isChecked());
    m_talk->setText(m_id ? u"结束喊话"_s : u"开始喊话"_s);
    m_talk->setEnabled(m_id || (!emergency && ready));
    m_talk->setStyleSheet(m_id ? u"background: #c00000; color: white;"_s : QString());
    m_input->setEnabled(!m_id);
    m_zones->setEnabled(!m_id);
    m_allowLocal->setEnabled(!m_id);
    if (emergency && !m_id)
        m_state->setText(u"紧急广播正在进行，不能喊话。"_s);
}

void LivePagingPage::toggleTalk()
{
    if (m_id) {
        m_engine.endAnnouncement(AnnouncementWords::FromWindow, m_id);
        return;
    }
    if (!m_talk->isEnabled())
        return;
    AnnouncementRequest request;
    request.kind = AnnouncementRequest::Kind::Live;
    request.input = m_input->currentData().toString();
    request.zones = chosenZones();
    request.chime = false;
    request.allowLocal = m_allowLocal->isVisible() && m_allowLocal->isChecked();
    request.source = AnnouncementWords::FromWindow;
    // The page's own capture for the meter gives way to the announcement's.
    stopMeter();
    QString error;
    const quint64 id = m_engine.announce(request, &error);
    if (!id) {
        message(error);
        startMeter();
        return;
    }
    m_id = id;
    m_since.start();
    m_state->setStyleSheet(u"color: #c00000; font-weight: bold;"_s);
    tick();
    updateState();
}

void LivePagingPage::tick()
{
    float level = -1.0f;
    if (m_id)
        level = m_engine.announcements().liveLevel();
    else if (m_meterVoice)
        level = m_meterVoice->level();
    m_meter->setValue(meterPercent(level));
    if (m_id)
        m_state->setText(u"● 正在喊话　%1　（%2：%3）"_s.arg(
            clockText(m_since.elapsed()), Announcements::zonesText(chosenZones()),
            m_input->currentText()));
}

void LivePagingPage::startMeter()
{
    stopMeter();
    const QString source = m_input->currentData().toString();
    if (source.isEmpty())
        return;
    QPointer<LivePagingPage> self(this);
    QString error;
    m_meterVoice = LiveVoice::start(
        source, {},
        [self](const QString& why) {
            QMetaObject::invokeMethod(
                self,
                [self, why] {
                    if (!self || self->m_id)
                        return;
                    self->m_meterVoice.reset();
                    self->m_state->setText(why);
                    self->refreshInputs();
                },
                Qt::QueuedConnection);
        },
        &error);
    if (!m_meterVoice)
        m_state->setText(error);
}

void LivePagingPage::stopMeter()
{
    m_meterVoice.reset();
}

void LivePagingPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The page takes the focus, so that the space bar works as soon as it is shown.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible() || isAncestorOf(QApplication::focusWidget()))
            return;
        if (m_talk->isEnabled())
            m_talk->setFocus();
        else if (m_allowLocal->isVisible())
            m_allowLocal->setFocus();
        else
            m_input->setFocus();
    });
    m_tick->start();
    if (!m_id)
        startMeter();
}

void LivePagingPage::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    stopMeter();
    if (!m_id)
        m_tick->stop();
}

void LivePagingPage::message(const QString& text)
{
    m_lastMessage = text;
    if (!m_quiet)
        QMessageBox::warning(this, u"实时喊话"_s, text);
}

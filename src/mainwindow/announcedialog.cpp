#include "announcedialog.h"

#include "announcement.h"
#include "announcements.h"
#include "builtinsounds.h"
#include "clock.h"
#include "engine.h"
#include "livepagingpage.h"
#include "outputrouter.h"
#include "speechengine.h"
#include "speechtext.h"
#include "wavdata.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double kPauseSecs = 1.0; // between repetitions, as the stream makes them

QString secondsText(double secs)
{
    const int s = qRound(secs);
    return s < 60 ? u"%1 秒"_s.arg(s) : u"%1 分 %2 秒"_s.arg(s / 60).arg(s % 60);
}

} // namespace

AnnounceDialog::AnnounceDialog(Engine& engine, QWidget* parent) : QDialog(parent), m_engine(engine)
{
    setObjectName(u"announceDialog"_s);
    setWindowTitle(u"广播"_s);
    auto* outer = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(u"announcePages"_s);
    outer->addWidget(m_pages);
    auto* textPage = new QWidget(m_pages);
    m_pages->addTab(textPage, u"文字广播"_s);
    m_live = new LivePagingPage(engine, m_pages);
    m_pages->addTab(m_live, u"实时喊话"_s);
    auto* layout = new QVBoxLayout(textPage);
    auto* form = new QFormLayout;
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(u"announceText"_s);
    m_text->setPlaceholderText(u"例如：请各班班主任到会议室开会。"_s);
    m_text->setMinimumSize(420, 120);
    m_count = new QLabel(this);
    auto* textBox = new QVBoxLayout;
    textBox->addWidget(m_text);
    textBox->addWidget(m_count, 0, Qt::AlignRight);
    form->addRow(u"广播内容："_s, textBox);

    m_zones = new QListWidget(this);
    m_zones->setObjectName(u"announceZones"_s);
    m_zones->setMaximumHeight(96);
    auto* whole = new QListWidgetItem(AnnouncementWords::WholeCampus, m_zones);
    whole->setCheckState(Qt::Checked);
    for (const Zone& zone : engine.output().zones().zones())
        (new QListWidgetItem(zone.name, m_zones))->setCheckState(Qt::Unchecked);
    form->addRow(u"广播分区："_s, m_zones);

    m_chime = new QCheckBox(u"广播前播放提示音"_s, this);
    m_chime->setChecked(true);
    form->addRow(QString(), m_chime);
    m_times = new QSpinBox(this);
    m_times->setRange(1, AnnouncementRequest::kMaxTimes);
    m_times->setSuffix(u" 遍"_s);
    form->addRow(u"播放次数："_s, m_times);
    m_length = new QLabel(u"—"_s, this);
    m_length->setObjectName(u"announceLength"_s);
    form->addRow(u"广播时长："_s, m_length);
    layout->addLayout(form);

    m_state = new QLabel(this);
    m_state->setObjectName(u"announceState"_s);
    layout->addWidget(m_state);
    auto* actions = new QDialogButtonBox(this);
    m_announce = actions->addButton(u"立即广播"_s, QDialogButtonBox::ActionRole);
    m_save = actions->addButton(u"保存为音频文件"_s, QDialogButtonBox::ActionRole);
    layout->addWidget(actions);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(u"关闭"_s, QDialogButtonBox::RejectRole);
    outer->addWidget(buttons);
    connect(m_announce, &QPushButton::clicked, this, &AnnounceDialog::announceOrStop);
    connect(m_save, &QPushButton::clicked, this, &AnnounceDialog::saveAsFile);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Checking 全校 clears the zones; a zone clears 全校; none checked means 全校.
    connect(m_zones, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (item->checkState() != Qt::Checked)
            return;
        const QSignalBlocker block(m_zones);
        const bool whole = m_zones->row(item) == 0;
        for (int i = 0; i < m_zones->count(); ++i)
            if ((i == 0) != whole)
                m_zones->item(i)->setCheckState(Qt::Unchecked);
    });

    m_measureSoon = new QTimer(this);
    m_measureSoon->setSingleShot(true);
    m_measureSoon->setInterval(300);
    connect(m_measureSoon, &QTimer::timeout, this, &AnnounceDialog::measure);
    connect(m_text, &QPlainTextEdit::textChanged, m_measureSoon, qOverload<>(&QTimer::start));
    connect(m_chime, &QCheckBox::toggled, m_measureSoon, qOverload<>(&QTimer::start));
    connect(m_times, &QSpinBox::valueChanged, m_measureSoon, qOverload<>(&QTimer::start));
    connect(m_text, &QPlainTextEdit::textChanged, this, &AnnounceDialog::updateState);
    connect(&m_engine, &Engine::announcementEnded, this, [this](quint64 id, const QString& how) {
        if (id != m_id)
            return;
        m_id = 0;
        m_state->setText(u"广播已结束：%1"_s.arg(how));
        updateState();
    });
    connect(&m_engine, &Engine::emergencyChanged, this, &AnnounceDialog::updateState);
    updateState();
}

AnnounceDialog::~AnnounceDialog()
{
    ++*m_generation; // a length still being made is not shown
}

QStringList AnnounceDialog::chosenZones() const
{
    QStringList zones;
    for (int i = 1; i < m_zones->count(); ++i)
        if (m_zones->item(i)->checkState() == Qt::Checked)
            zones << m_zones->item(i)->text();
    return zones;
}

void AnnounceDialog::updateState()
{
    const int n = SpeechText::length(m_text->toPlainText());
    m_count->setText(u"%1 / %2 字"_s.arg(n).arg(SpeechText::kMaxChars));
    m_count->setStyleSheet(n > SpeechText::kMaxChars ? u"color: #c00000;"_s : QString());
    const bool emergency = m_engine.emergencyActive();
    m_announce->setText(m_id ? u"停止广播"_s : u"立即广播"_s);
    m_announce->setEnabled(m_id || !emergency);
    if (emergency)
        m_state->setText(u"紧急广播正在进行，不能开始其他广播。"_s);
}

void AnnounceDialog::measure()
{
    const SpeechText text = SpeechText::prepare(m_text->toPlainText());
    const quint64 generation = ++*m_generation;
    if (!text.ok()) {
        m_length->setText(m_text->toPlainText().isEmpty() ? u"—"_s : text.error);
        return;
    }
    m_length->setText(u"正在计算…"_s);
    QPointer<AnnounceDialog> self(this);
    std::weak_ptr<quint64> alive = m_generation;
    std::thread([self, alive, generation, spoken = text.spoken] {
        QString error;
        const double secs = SpeechEngine::durationSecs(spoken, &error);
        if (alive.expired())
            return;
        QMetaObject::invokeMethod(
            qApp,
            [self, generation, secs, error] {
                if (self)
                    self->showLength(generation, secs, error);
            },
            Qt::QueuedConnection);
    }).detach();
}

void AnnounceDialog::showLength(quint64 generation, double secs, const QString& error)
{
    if (generation != *m_generation)
        return;
    if (secs < 0) {
        m_length->setText(error);
        return;
    }
    const int times = m_times->value();
    double total = secs * times + kPauseSecs * (times - 1);
    if (m_chime->isChecked())
        total += double(BuiltinSounds::chime().size()) / SpeechEngine::kSampleRate;
    m_length->setText(times > 1 ? u"约 %1（每遍 %2）"_s.arg(secondsText(total), secondsText(secs))
                                : u"约 %1"_s.arg(secondsText(total)));
}

void AnnounceDialog::setQuiet(bool quiet)
{
    m_quiet = quiet;
    m_live->setQuiet(quiet);
}

void AnnounceDialog::message(const QString& text, bool warning)
{
    m_lastMessage = text;
    if (m_quiet)
        return;
    if (warning)
        QMessageBox::warning(this, u"广播"_s, text);
    else
        QMessageBox::information(this, u"广播"_s, text);
}

void AnnounceDialog::announceOrStop()
{
    if (m_id) {
        m_engine.endAnnouncement(AnnouncementWords::FromWindow, m_id);
        return;
    }
    AnnouncementRequest request;
    request.text = m_text->toPlainText();
    request.zones = chosenZones();
    request.chime = m_chime->isChecked();
    request.times = m_times->value();
    request.source = AnnouncementWords::FromWindow;
    QString error;
    const quint64 id = m_engine.announce(request, &error);
    if (!id) {
        message(error, true);
        return;
    }
    m_id = id;
    m_state->setText(u"正在广播（%1）…"_s.arg(Announcements::zonesText(request.zones)));
    updateState();
}

void AnnounceDialog::saveAsFile()
{
    const SpeechText text = SpeechText::prepare(m_text->toPlainText());
    if (!text.ok()) {
        message(text.error, true);
        return;
    }
    QList<qint16> samples;
    if (m_chime->isChecked())
        samples = BuiltinSounds::chime();
    QList<qint16> speech;
    QString error;
    const bool spoken = SpeechEngine::speak(
        text.spoken,
        [&speech](const qint16* s, int n) {
            speech.append(QList<qint16>(s, s + n));
            return true;
        },
        &error);
    if (!spoken) {
        message(error, true);
        return;
    }
    const QList<qint16> pause(qsizetype(kPauseSecs * SpeechEngine::kSampleRate), 0);
    for (int i = 0; i < m_times->value(); ++i) {
        if (i > 0)
            samples += pause;
        samples += speech;
    }
    const QString name =
        WavData::fileNameFor(text.spoken, QDateTime::fromMSecsSinceEpoch(m_engine.clock().nowMs())
                                              .toString(u"yyyy-MM-dd HH:mm:ss"_s));
    const QString path =
        WavData::save(m_engine.dataDir(), name, samples, SpeechEngine::kSampleRate, &error);
    if (path.isEmpty()) {
        message(error, true);
        return;
    }
    message(
        u"已保存为 %1\n可以把它加到播放任务的播放列表里。"_s.arg(QDir::toNativeSeparators(path)),
        false);
}

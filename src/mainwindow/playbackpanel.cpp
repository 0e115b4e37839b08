#include "playbackpanel.h"

#include "commandids.h"
#include "formcontrol.h"
#include "playbackcontroller.h"
#include "taskrecord.h"
#include "tickerstatic.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// The play-mode radios are narrow and the playlist box follows right after them: a tighter
// gap between the mark and the caption lets the whole caption fit in the radio's own place.
// A style sheet, not a style of its own, so that a skin still reaches these radios.
void fitCaption(QRadioButton* radio, int formWidth)
{
    radio->setStyleSheet(u"QRadioButton { spacing: 2px; }"_s);
    const QStyle* drawn = radio->style();
    const int needed = drawn->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, radio) +
                       drawn->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, radio) +
                       radio->fontMetrics().horizontalAdvance(radio->text()) + 1;
    // Only a caption that still does not fit (a large font) widens its radio.
    radio->resize(std::max(formWidth, needed), radio->height());
}

} // namespace

PlaybackPanel::PlaybackPanel(QWidget* form, const DialogUnits& units)
    : QObject(form), m_form(form),
      m_playerPlace(placeControl(new QWidget(form), 1077, units, 399, 151, 133, 78)),
      m_stop(placeControl(new QPushButton(u"停止当前播放"_s, form), CommandId::StopPlaying, units,
                          325, 215, 68, 15)),
      m_currentTask(placeControl(new QLineEdit(form), 1043, units, 397, 240, 143, 12)),
      m_playlist(placeControl(new QListWidget(form), 1037, units, 397, 273, 136, 58)),
      m_sequential(placeControl(new QRadioButton(PlayModeText::Sequential.toString(), form), 1112,
                                units, 351, 288, 44, 10)),
      m_loop(placeControl(new QRadioButton(PlayModeText::Loop.toString(), form), 1071, units, 351,
                          300, 43, 10)),
      m_random(placeControl(new QRadioButton(PlayModeText::Random.toString(), form), 1110, units,
                            351, 312, 44, 10)),
      m_ticker(placeControl(new CTickerStatic(form), 1125, units, 228, 348, 320, 11))
{
    auto* layout = new QVBoxLayout(m_playerPlace);
    layout->setContentsMargins(0, 0, 0, 0);
    placeControl(new QLabel(u"当前播放任务:"_s, form), 0, units, 343, 241, 52, 9);
    placeControl(new QLabel(u"播放列表内容"_s, form), 0, units, 395, 263, 49, 8);
    placeControl(new QLabel(u"播放模式:"_s, form), 0, units, 354, 275, 37, 8);
    m_currentTask->setReadOnly(true);
    auto* group = new QButtonGroup(this);
    const std::pair<QRadioButton*, int> radios[] = {
        {m_sequential, units.x(351 + 44) - units.x(351)},
        {m_loop, units.x(351 + 43) - units.x(351)},
        {m_random, units.x(351 + 44) - units.x(351)}};
    for (const auto& [radio, formWidth] : radios) {
        group->addButton(radio);
        fitCaption(radio, formWidth);
    }
}

void PlaybackPanel::setVolumeControls(QSlider* slider, QLabel* label)
{
    m_volumeSlider = slider;
    m_volumeLabel = label;
}

void PlaybackPanel::setPlayerWidget(QWidget* player)
{
    m_playerPlace->layout()->addWidget(player);
}

QRadioButton* PlaybackPanel::radio(PlayModeRadio radio) const
{
    switch (radio) {
    case PlayModeRadio::Sequential:
        return m_sequential;
    case PlayModeRadio::Loop:
        return m_loop;
    case PlayModeRadio::Random:
        return m_random;
    }
    return m_sequential;
}

void PlaybackPanel::show(PlaybackController& controller)
{
    const std::pair<QRadioButton*, PlayModeRadio> modes[] = {
        {m_sequential, PlayModeRadio::Sequential},
        {m_loop, PlayModeRadio::Loop},
        {m_random, PlayModeRadio::Random}};
    for (const auto& [button, mode] : modes)
        connect(button, &QRadioButton::clicked, &controller,
                [&controller, m = mode] { controller.setPlayMode(m); });
    connect(&controller, &PlaybackController::playModeChanged, this,
            [this](PlayModeRadio mode) { radio(mode)->setChecked(true); });
    radio(controller.playMode())->setChecked(true);
    connect(m_playlist, &QListWidget::currentRowChanged, &controller,
            &PlaybackController::selectLine);
    connect(&controller, &PlaybackController::playlistChanged, this,
            [this, &controller] { showPlaylist(controller); });
    connect(&controller, &PlaybackController::selectedLineChanged, this, [this](int row) {
        const QSignalBlocker quiet(m_playlist);
        m_playlist->setCurrentRow(row);
    });
    connect(&controller, &PlaybackController::currentTaskTextChanged, m_currentTask,
            &QLineEdit::setText);
    connect(&controller, &PlaybackController::tickerTextChanged, this,
            [this](const QString& text, quint32 colour) {
                m_ticker->RemoveSegment(0);
                m_ticker->AddSegment(text, QColor::fromRgb(colour));
            });
    // A task's preset volume moves the slider and the number; without a volume control (the
    // slider itself is disabled then) they keep saying that there is none.
    connect(&controller, &PlaybackController::volumeShown, this, [this](int volume) {
        if (m_volumeSlider && !m_volumeSlider->isEnabledTo(m_volumeSlider->parentWidget()))
            return;
        if (m_volumeSlider)
            m_volumeSlider->setValue(volume);
        if (m_volumeLabel)
            m_volumeLabel->setText(QString::number(volume));
    });
    showPlaylist(controller);
}

void PlaybackPanel::showPlaylist(const PlaybackController& controller)
{
    // The box shows the controller's list; only the user's own choice of a line goes back.
    const QSignalBlocker quiet(m_playlist);
    m_playlist->setUpdatesEnabled(false);
    m_playlist->clear();
    m_playlist->addItems(controller.playlist());
    m_playlist->setCurrentRow(controller.selectedLine());
    m_playlist->setUpdatesEnabled(true);
}

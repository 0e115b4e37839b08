#pragma once

#include <QElapsedTimer>
#include <QWidget>

#include <memory>

class Engine;
class LiveVoice;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

// "实时喊话", the second page of the 广播 dialog: the input (the sound server's sources by
// their descriptions, the default source first chosen), the zones, a level meter, and
// 开始喊话 / 结束喊话, also the space bar anywhere on the page (press to start, press again to
// end, as a paging console's latching 讲话 key). While one speaks the page says so in red
// with the time running. The meter shows the input before one speaks as well, from a
// capture of its own that goes nowhere.
//
// Where the voice would be heard on this computer (the output is this computer's, or the
// zones take in 本机's zone), the page says so and 开始喊话 waits for the box saying the
// speakers are not beside the microphone.
class LivePagingPage final : public QWidget
{
    Q_OBJECT
public:
    explicit LivePagingPage(Engine& engine, QWidget* parent = nullptr);
    ~LivePagingPage() override;

    QComboBox* inputBox() const { return m_input; }
    QListWidget* zoneList() const { return m_zones; }
    QProgressBar* meter() const { return m_meter; }
    QPushButton* talkButton() const { return m_talk; }
    QLabel* stateLabel() const { return m_state; }
    QLabel* noticeLabel() const { return m_notice; }
    QCheckBox* allowLocalBox() const { return m_allowLocal; }
    bool speaking() const { return m_id != 0; }
    QString lastMessage() const { return m_lastMessage; }
    void setQuiet(bool quiet) { m_quiet = quiet; }

    // 开始喊话 / 结束喊话.
    void toggleTalk();
    // Reads the sound server's inputs again, keeping the one chosen when it is still there.
    void refreshInputs();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QStringList chosenZones() const;
    void updateState();
    void tick();
    void startMeter();
    void stopMeter();
    void message(const QString& text);

    Engine& m_engine;
    QComboBox* m_input = nullptr;
    QListWidget* m_zones = nullptr;
    QProgressBar* m_meter = nullptr;
    QLabel* m_notice = nullptr;
    QCheckBox* m_allowLocal = nullptr;
    QPushButton* m_talk = nullptr;
    QLabel* m_state = nullptr;
    QTimer* m_tick = nullptr;
    std::unique_ptr<LiveVoice> m_meterVoice;
    QElapsedTimer m_since;
    quint64 m_id = 0;
    QString m_lastMessage;
    bool m_quiet = false;
};

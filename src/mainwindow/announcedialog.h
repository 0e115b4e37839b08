#pragma once

#include <QDialog>

#include <memory>

class Engine;
class LivePagingPage;
class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimer;

// "广播": on its first page a typed text spoken to the chosen zones (文字广播), at once or saved
// as a WAV file in the data folder's "广播录音" for a task's playlist. The speech's length is
// shown as the text is typed (made on a thread of its own, faster than it would play). Its
// second page is the live voice (实时喊话, LivePagingPage).
class AnnounceDialog final : public QDialog
{
    Q_OBJECT
public:
    explicit AnnounceDialog(Engine& engine, QWidget* parent = nullptr);
    ~AnnounceDialog() override;

    QPlainTextEdit* textEdit() const { return m_text; }
    QListWidget* zoneList() const { return m_zones; }
    QCheckBox* chimeBox() const { return m_chime; }
    QSpinBox* timesBox() const { return m_times; }
    QLabel* lengthLabel() const { return m_length; }
    QPushButton* announceButton() const { return m_announce; }
    QPushButton* saveButton() const { return m_save; }
    QTabWidget* pages() const { return m_pages; }
    LivePagingPage* livePage() const { return m_live; }
    // The last message shown (for tests); messages go to a box unless quiet.
    QString lastMessage() const { return m_lastMessage; }
    void setQuiet(bool quiet);

    // 立即广播 / 停止广播, 保存为音频文件.
    void announceOrStop();
    void saveAsFile();

private:
    QStringList chosenZones() const;
    void measure();
    void showLength(quint64 generation, double secs, const QString& error);
    void updateState();
    void message(const QString& text, bool warning);

    Engine& m_engine;
    QTabWidget* m_pages = nullptr;
    LivePagingPage* m_live = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QListWidget* m_zones = nullptr;
    QCheckBox* m_chime = nullptr;
    QSpinBox* m_times = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_length = nullptr;
    QLabel* m_state = nullptr;
    QPushButton* m_announce = nullptr;
    QPushButton* m_save = nullptr;
    QTimer* m_measureSoon = nullptr;
    quint64 m_id = 0; // the announcement started here while it plays
    std::shared_ptr<quint64> m_generation = std::make_shared<quint64>(0);
    QString m_lastMessage;
    bool m_quiet = false;
};

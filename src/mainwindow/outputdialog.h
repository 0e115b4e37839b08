#pragma once

#include "audiooutput.h"

#include <QDialog>

#include <utility>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// "声音输出…": the computer's own device, or the campus-wide broadcast through snapserver
// with the address of its TCP source and the latency the rooms hear it with.
class OutputDialog final : public QDialog
{
    Q_OBJECT
public:
    // devices: mpv's (name, description) list; server: the snapserver configuration in
    // force, whose buffer (and where it was read) the automatic latency shows.
    OutputDialog(const AudioOutputSettings& current,
                 const QList<std::pair<QString, QString>>& devices,
                 const AudioOutputSettings::ServerConfig& server, QWidget* parent = nullptr);

    AudioOutputSettings settings() const;

    QRadioButton* localButton() const { return m_local; }
    QRadioButton* broadcastButton() const { return m_broadcast; }
    QComboBox* deviceBox() const { return m_device; }
    QLineEdit* streamEdit() const { return m_stream; }
    QSpinBox* latencyBox() const { return m_latency; }
    QLabel* latencySourceLabel() const { return m_latencySource; }

    void accept() override;

private:
    void updateEnabled();

    QRadioButton* m_local;
    QRadioButton* m_broadcast;
    QComboBox* m_device;
    QLineEdit* m_stream;
    QSpinBox* m_latency;
    QLabel* m_error;
    QLabel* m_latencySource;
};

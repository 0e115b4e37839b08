#pragma once

#include "consolesettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// "网页管理…": the web console switched on or off, its port, the address it listens on, the
// password (kept only as a hash; left empty, the stored one stays), HTTPS with the program's
// own certificate (its fingerprint shown) or plain HTTP for a closed network. Accepting
// writes "网页管理.conf"; the running console follows it within 2 seconds.
class ConsoleDialog final : public QDialog
{
    Q_OBJECT
public:
    explicit ConsoleDialog(QString dataDir, QWidget* parent = nullptr);

    // The address to open and the certificate's fingerprint, after an accept that switched
    // it on; empty otherwise.
    QString summary() const { return m_summary; }

    QCheckBox* enabledBox() const { return m_enabled; }
    QSpinBox* portBox() const { return m_port; }
    QComboBox* listenBox() const { return m_listen; }
    QLineEdit* passwordEdit() const { return m_password; }
    QLineEdit* againEdit() const { return m_again; }
    QCheckBox* httpsBox() const { return m_https; }
    QLabel* errorLabel() const { return m_error; }

    void accept() override;

private:
    void updateEnabled();
    void showError(const QString& text);

    QString m_dataDir;
    ConsoleSettings m_stored;
    QString m_summary;
    QCheckBox* m_enabled;
    QSpinBox* m_port;
    QComboBox* m_listen;
    QLineEdit* m_password;
    QLineEdit* m_again;
    QCheckBox* m_https;
    QLabel* m_fingerprint;
    QLabel* m_error;
};

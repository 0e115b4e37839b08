#pragma once

#include <QObject>

// Keeps the screen saver and display power saving off for as long as the program runs,
// through org.freedesktop.ScreenSaver on the session bus. Without a bus or the service nothing
// happens and nothing fails; the inhibition ends with the process or with this object.
class ScreenSaverInhibitor final : public QObject
{
    Q_OBJECT
public:
    explicit ScreenSaverInhibitor(QObject* parent = nullptr);
    ~ScreenSaverInhibitor() override;

    // Asks for the inhibition without waiting for the answer.
    void inhibit();
    bool isInhibited() const { return m_cookie != 0; }

signals:
    void inhibited(bool ok);

private:
    quint32 m_cookie = 0;
};

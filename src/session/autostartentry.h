#pragma once

#include <QByteArray>
#include <QString>

// The login autostart entry of the program, as freedesktop.org's Desktop Application
// Autostart rules have it: "tavolet.desktop" in $XDG_CONFIG_HOME/autostart
// (~/.config/autostart), which every desktop session runs at login. It starts the program minimized
// to the tray, on the same data folder as the program that wrote it.
class AutostartEntry final
{
public:
    // `configHome` empty: $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
    explicit AutostartEntry(QString configHome = {});

    QString path() const;
    // The entry is there and not switched off (Hidden=true, or a desktop's own
    // X-GNOME-Autostart-enabled=false, mean off as those rules say).
    bool isEnabled() const;
    // Writes the entry (a temporary file renamed over it) for this executable; a data folder
    // given explicitly (TAVOLET_DATA_DIR) is passed on. False when it could not be written.
    bool enable(const QString& executable, const QString& dataDirOverride = {}) const;
    // Removes the entry; true when none is left.
    bool disable() const;

    // The entry's text. Empty when a path holds a character no desktop entry can carry.
    static QByteArray entryText(const QString& executable, const QString& dataDirOverride);
    // One argument of an Exec line, quoted where it must be, and escaped as a string value.
    static QString execArgument(const QString& argument);

private:
    QString m_configHome;
};

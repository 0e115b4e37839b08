#pragma once

#include "windowsize.h"

#include <QMainWindow>
#include <QTimer>

#include <functional>

class CTavoletView;
class CTrueColorToolBar;
class QLabel;
class StatusPane;
class QMenu;
class QSystemTrayIcon;
class QToolBar;
class QToolButton;

// The main window around the form: menus, toolbar, four-pane status bar, the tray icon
// while minimized, the about box and the exit question.
class CMainFrame final : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int kMinWidth = 840;
    static constexpr int kMinHeight = 680;

    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Hosts the view, routes the commands to it, and fits the frame around the form.
    void setView(CTavoletView* view);
    CTavoletView* view() const { return m_view; }

    CTrueColorToolBar* toolBar() const { return m_toolBar; }
    QMenu* trayMenu() const { return m_trayMenu; }
    QSystemTrayIcon* trayIcon() const { return m_tray; }
    QLabel* statusPane(int index) const;
    QAction* commandAction(int id) const;

    // Ends the process on a confirmed exit; by default at once, without orderly shutdown:
    // every data file has already been saved, and the player and timers die with the process.
    void setProcessExit(std::function<void(int)> exit) { m_exit = std::move(exit); }
    void showAbout();
    // "播放记录": the last entries of the play record.
    void showPlayRecord();
    void restoreFromTray();
    // What a later start of the program on the same data folder asks for: the window
    // restored (from the tray too), raised and active, and an open dialog above it.
    void bringToFront();
    // The start with --minimized: in the tray with the window hidden, or, without a tray,
    // an ordinary minimized window.
    void showMinimizedAtStart();
    // "开机自动运行": writes or removes the login autostart entry.
    void setAutostart(bool on);
    QString autostartPath() const;
    // Writes the window's size into the data folder now; true when the file holds it.
    bool saveWindowSize();
    // "广播…": the announcement dialog.
    void showAnnounce();
    // "紧急广播" / "停止紧急广播", each asked first; `ask` answers the question (tests).
    void toggleEmergency(const std::function<bool(const QString&)>& ask = {});
    QToolBar* emergencyBand() const { return m_band; }
    QToolBar* announceBar() const { return m_announceBar; }
    QToolButton* emergencyButton() const { return m_emergencyButton; }

    // The end of the program after 退出 was confirmed, or on SIGTERM (a logout, kill): the
    // window's size is kept, the engine stops (its 退出 record line) and the process ends.
    void exitProgram(int code);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createMenus();
    void createToolBar();
    void createStatusBar();
    void createTray();
    // Widths of the status panes for the bar's width and their texts.
    void fitStatusPanes();
    QAction* addCommand(QMenu* menu, int id, const QString& text);
    void runCommand(int id);
    void updateTrayForState();
    void syncAutostartItem();
    void createAnnounceControls();
    void showEmergency(bool active);

    CTavoletView* m_view = nullptr;
    CTrueColorToolBar* m_toolBar = nullptr;
    QMenu* m_trayMenu = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    QList<StatusPane*> m_panes;
    QHash<int, QAction*> m_actions;
    QToolBar* m_band = nullptr;
    QToolBar* m_announceBar = nullptr;
    QLabel* m_bandText = nullptr;
    QToolButton* m_emergencyButton = nullptr;
    std::function<void(int)> m_exit;
    QTimer m_sizeSave;
    WindowSize m_savedSize;
    bool m_sizeRestored = false;
};

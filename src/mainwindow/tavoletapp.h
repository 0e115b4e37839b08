#pragma once

#include <QString>

#include <memory>

class QString;

class CMainFrame;
class CTavoletDoc;
class CTavoletView;
class SingleInstance;

// Start-up of the program: Chinese texts for Qt's own dialogs, the hold on the data folder,
// the document, the frame and the view, the view's initial update, and the window shown.
// One program runs per data folder: a later start on the same folder brings the running
// window to the front and ends, so that no task is played, and no power-off sent, twice.
class CTavoletApp final
{
public:
    CTavoletApp();
    ~CTavoletApp();

    // False when the program is not to run: then exitCode() is 0 if a program already
    // running on the data folder took the start over, 1 on a failure.
    bool InitInstance();
    int exitCode() const { return m_exitCode; }
    // --minimized: the window starts in the tray (minimized where there is none).
    void setStartMinimized(bool on) { m_startMinimized = on; }
    CMainFrame* mainFrame() const { return m_frame.get(); }
    // The message of a start on a folder that the program without a window holds.
    static QString heldWithoutWindowMessage(const QString& dataDir);

private:
    bool holdDataDir(const QString& dataDir);

    int m_exitCode = 1;
    bool m_startMinimized = false;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<CTavoletDoc> m_doc;
    std::unique_ptr<CMainFrame> m_frame;
};

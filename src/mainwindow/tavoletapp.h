#pragma once

#include <memory>

class CMainFrame;
class CTavoletDoc;
class CTavoletView;
class PlayerWarmUp;

// Start-up of the program: Chinese texts for Qt's own dialogs, the document, the frame and
// the view, the view's initial update, and the window shown. Each start of the program is an
// independent window with its own scheduler.
class CTavoletApp final
{
public:
    CTavoletApp();
    ~CTavoletApp();

    bool InitInstance();
    CMainFrame* mainFrame() const { return m_frame.get(); }

private:
    std::unique_ptr<CTavoletDoc> m_doc;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<PlayerWarmUp> m_warmUp;
};

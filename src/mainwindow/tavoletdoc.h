#pragma once

#include "datasession.h"

#include <QString>

// The document of the single window: the loaded data of the data folder, which the view's
// panels, the scheduler and the reload after outside changes all share. The files are written
// at the moment of each change; there is nothing to open or save.
class CTavoletDoc final
{
public:
    explicit CTavoletDoc(const QString& dataDir) : m_session(dataDir) {}

    bool OnNewDocument() { return true; }
    DataSession& session() { return m_session; }

private:
    DataSession m_session;
};

#pragma once

// The document of the single window: it holds nothing. All data live in the data files, which
// the view reads and writes at the moment of each change; there is nothing to open or save.
class CTavoletDoc final
{
public:
    bool OnNewDocument() { return true; }
};

#pragma once

#include <QDialog>

class CLinkStatic;

// The about box (dialog 100, "关于"): the program's icon and name, a link to the maker's
// homepage (1126) and "确定". A hidden button 1078 opens the same homepage.
class CAboutDlg final : public QDialog
{
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    CLinkStatic* link() const { return m_link; }

private:
    CLinkStatic* m_link;
};

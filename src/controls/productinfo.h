#pragma once

#include <QString>

// The product's own settings: names, addresses and fixed texts that appear in several places
// (about box, status bar, welcome line, mail form). Change them here and nowhere else.
namespace ProductInfo {

// The application object's name (the settings and the desktop know the program by it).
QString appTitle();
// Caption of message boxes that have none of their own: the program's Chinese title, the one
// its window carries.
QString messageCaption();
// Title of the main window.
QString windowTitle();
// The maker's homepage, opened by the homepage command and the about box link.
QString homepageUrl();
// Download page of the video edition, behind the form's download link.
QString downloadUrl();
// Support address of the mail command.
QString supportMail();
// Subject and body that the mail command puts into the new mail.
QString mailSubject();
QString mailBody();
// The contact line of the status bar.
QString contactLine();
// The ticker's welcome line, which ends with the homepage address and one space.
QString welcomeText();

} // namespace ProductInfo

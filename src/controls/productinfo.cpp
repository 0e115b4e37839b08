#include "productinfo.h"

using namespace Qt::Literals::StringLiterals;

namespace ProductInfo {

QString appTitle()
{
    return u"Tavolet"_s;
}

QString messageCaption()
{
    return windowTitle();
}

QString windowTitle()
{
    return u"Mirelu多媒体定时播放系统"_s;
}

QString homepageUrl()
{
    return u"https://www.example.com/tavolet/"_s;
}

QString downloadUrl()
{
    return u"https://www.example.com/tavolet/video-edition/"_s;
}

QString supportMail()
{
    return u"support@example.org"_s;
}

QString mailSubject()
{
    return u"软件订购.咨询.建议"_s;
}

QString mailBody()
{
    return u"请在此填写邮件内容，谢谢"_s;
}

QString contactLine()
{
    return u"技术支持: "_s + supportMail() + u"    主页: "_s + homepageUrl();
}

QString welcomeText()
{
    return u"欢迎使用Mirelu多媒体定时播放系统软件,网址: "_s + homepageUrl() + u" "_s;
}

} // namespace ProductInfo

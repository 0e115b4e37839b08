#include "optionboxes.h"

#include "datasession.h"
#include "ini/savefailure.h"
#include "options.h"
#include "productinfo.h"
#include "userprompts.h"

#include <QAbstractButton>
#include <QSignalBlocker>

using namespace Qt::Literals::StringLiterals;

OptionBoxes::OptionBoxes(DataSession& session, UserPrompts& prompts, QObject* parent)
    : QObject(parent), m_session(session), m_prompts(prompts)
{}

void OptionBoxes::add(QStringView key, QAbstractButton* box)
{
    m_entries.append({key.toString(), box});
    // clicked, not toggled: only the user's own clicks are saved, never a restore.
    connect(box, &QAbstractButton::clicked, this,
            [this, key = key.toString(), box] { save(key, box); });
}

void OptionBoxes::save(const QString& key, QAbstractButton* box)
{
    if (m_session.setOption(key, box->isChecked()))
        return;
    // A radio button of the play-mode group keeps its effect on playback; its key is only
    // recorded. A check box goes back, so the state in force is the stored one.
    if (!box->autoExclusive()) {
        const QSignalBlocker blocker(box);
        box->setChecked(!box->isChecked());
    }
    m_prompts.warn(box->window(), ProductInfo::messageCaption(),
                   SaveFailureMessage(u"选项"_s, u"选项没有改动。"_s));
}

void OptionBoxes::restore()
{
    for (const Entry& entry : m_entries) {
        if (entry.key == OptionKey::Loop)
            continue;
        entry.box->setChecked(m_session.option(entry.key));
    }
}

QAbstractButton* OptionBoxes::box(QStringView key) const
{
    for (const Entry& entry : m_entries)
        if (entry.key == key)
            return entry.box;
    return nullptr;
}

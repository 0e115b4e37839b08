#include "optionboxes.h"

#include "options.h"

#include <QAbstractButton>

using namespace Qt::Literals::StringLiterals;

OptionBoxes::OptionBoxes(QString dataDir, QObject* parent)
    : QObject(parent), m_dataDir(std::move(dataDir))
{}

void OptionBoxes::add(const QString& key, QAbstractButton* box)
{
    m_entries.append({key, box});
    // clicked, not toggled: only the user's own clicks are saved, never a restore.
    connect(box, &QAbstractButton::clicked, this,
            [this, key, box] { WriteOption(m_dataDir, key, box->isChecked()); });
}

void OptionBoxes::restore()
{
    const QMap<QString, bool> stored = ReadOptions(m_dataDir);
    for (const Entry& entry : m_entries) {
        if (entry.key == u"是否循环")
            continue;
        entry.box->setChecked(stored.value(entry.key, false));
    }
}

QAbstractButton* OptionBoxes::box(const QString& key) const
{
    for (const Entry& entry : m_entries)
        if (entry.key == key)
            return entry.box;
    return nullptr;
}

#include "zonedialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

enum Column
{
    Member,
    Name,
    Id,
    State,
    ZoneColumn,
};

} // namespace

ZoneDialog::ZoneDialog(const ZoneSet& zones, const QList<Room>& rooms,
                       const std::function<QStringList(int)>& sourceLines, QWidget* parent)
    : QDialog(parent), m_zones(zones), m_known(rooms), m_sourceLines(sourceLines),
      m_list(new QListWidget), m_rooms(new QTableWidget(0, 5)), m_volume(new QSpinBox),
      m_sources(new QLabel), m_error(new QLabel), m_rename(new QPushButton(u"改名…"_s)),
      m_remove(new QPushButton(u"删除"_s))
{
    setObjectName(u"zoneDialog"_s);
    setWindowTitle(u"分区设置"_s);
    m_list->setObjectName(u"zoneList"_s);
    m_rooms->setObjectName(u"zoneRooms"_s);
    m_volume->setObjectName(u"zoneVolume"_s);
    m_sources->setObjectName(u"zoneSources"_s);
    m_error->setObjectName(u"zoneError"_s);
    m_error->setStyleSheet(u"color: #c00000"_s);
    m_error->hide();

    // Every room the zones name stays in the list, connected or not.
    for (const Zone& z : m_zones.zones())
        for (const QString& id : z.rooms)
            if (std::none_of(m_known.cbegin(), m_known.cend(),
                             [&](const Room& r) { return r.id == id; }))
                m_known.append(Room{id, id, false});
    m_known.prepend(Room{ZoneSet::kLocal, u"这台电脑的声卡"_s, true});

    auto* add = new QPushButton(u"新建…"_s);
    add->setObjectName(u"zoneAdd"_s);
    m_rename->setObjectName(u"zoneRename"_s);
    m_remove->setObjectName(u"zoneRemove"_s);
    connect(add, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QString name =
            QInputDialog::getText(this, u"新建分区"_s, u"分区名称:"_s, QLineEdit::Normal, {}, &ok);
        if (ok)
            addZone(name.trimmed());
    });
    connect(m_rename, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QString name = QInputDialog::getText(this, u"分区改名"_s, u"新名称:"_s,
                                                   QLineEdit::Normal, currentZone(), &ok);
        if (ok)
            renameZone(name.trimmed());
    });
    connect(m_remove, &QPushButton::clicked, this, &ZoneDialog::removeCurrentZone);

    m_rooms->setHorizontalHeaderLabels(
        {u"属于本分区"_s, u"教室"_s, u"编号"_s, u"状态"_s, u"现在的分区"_s});
    m_rooms->verticalHeader()->hide();
    // One line a room, the columns as wide as their texts and the ids taking the rest, so
    // that the table fills the dialog.
    m_rooms->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_rooms->verticalHeader()->setDefaultSectionSize(m_rooms->fontMetrics().height() + 8);
    m_rooms->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_rooms->horizontalHeader()->setSectionResizeMode(Id, QHeaderView::Stretch);
    m_rooms->setSelectionMode(QAbstractItemView::NoSelection);
    m_rooms->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_volume->setRange(0, 100);
    m_volume->setSuffix(u" %"_s);
    m_sources->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_sources->setWordWrap(true);

    connect(m_list, &QListWidget::currentRowChanged, this, &ZoneDialog::showMembers);
    connect(m_volume, &QSpinBox::valueChanged, this, [this](int v) {
        QString reason;
        if (m_showing || currentZone().isEmpty())
            return;
        m_zones.setVolume(currentZone(), v, &reason);
        const int row = m_list->currentRow();
        m_showing = true;
        showZones();
        m_list->setCurrentRow(row);
        m_showing = false;
    });
    connect(m_rooms, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_showing && item->column() == Member)
            takeMembers();
    });

    auto* zoneButtons = new QVBoxLayout;
    zoneButtons->addWidget(add);
    zoneButtons->addWidget(m_rename);
    zoneButtons->addWidget(m_remove);
    zoneButtons->addStretch();
    auto* zonesRow = new QHBoxLayout;
    m_list->setMaximumHeight(130);
    zonesRow->addWidget(m_list, 1);
    zonesRow->addLayout(zoneButtons);
    auto* volumeRow = new QHBoxLayout;
    volumeRow->addWidget(new QLabel(u"分区音量:"_s));
    volumeRow->addWidget(m_volume);
    volumeRow->addStretch();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(u"分区（按建立的顺序）:"_s));
    layout->addLayout(zonesRow);
    layout->addLayout(volumeRow);
    layout->addWidget(new QLabel(u"教室（勾选的属于所选分区；一个教室只属于一个分区，"
                                 "不属于任何分区的为“未分区”，只听全校任务）:"_s));
    layout->addWidget(m_rooms, 3);
    layout->addWidget(m_sources);
    layout->addWidget(m_error);
    layout->addWidget(buttons);
    resize(640, 560);
    showZones();
}

QString ZoneDialog::currentZone() const
{
    const int row = m_list->currentRow();
    return row >= 0 && row < m_zones.zones().size() ? m_zones.zones()[row].name : QString();
}

void ZoneDialog::refuse(const QString& reason)
{
    m_error->setText(reason);
    m_error->setVisible(!reason.isEmpty());
}

bool ZoneDialog::addZone(const QString& name)
{
    QString reason;
    if (m_zones.indexOf(name) >= 0) {
        refuse(u"已有分区“%1”"_s.arg(name));
        return false;
    }
    if (!m_zones.setZone(name, {}, false, &reason)) {
        refuse(reason);
        return false;
    }
    refuse({});
    showZones();
    m_list->setCurrentRow(int(m_zones.zones().size()) - 1);
    return true;
}

bool ZoneDialog::renameZone(const QString& name)
{
    QString reason;
    const int row = m_list->currentRow();
    const QString from = currentZone();
    if (!m_zones.renameZone(from, name, &reason)) {
        refuse(reason);
        return false;
    }
    // Under the name it had when the dialog opened.
    const QString opened = m_renamed.key(from, from);
    m_renamed.remove(opened);
    if (opened != name)
        m_renamed.insert(opened, name);
    refuse({});
    showZones();
    m_list->setCurrentRow(row);
    return true;
}

void ZoneDialog::removeCurrentZone()
{
    QString reason;
    const int row = m_list->currentRow();
    if (m_zones.removeZone(currentZone(), &reason)) {
        showZones();
        m_list->setCurrentRow(qMin(row, int(m_zones.zones().size()) - 1));
    }
}

void ZoneDialog::showZones()
{
    const int row = m_list->currentRow();
    m_list->clear();
    for (const Zone& z : m_zones.zones())
        m_list->addItem(u"%1（%2 个教室%3，音量 %4 %）"_s.arg(z.name)
                            .arg(z.rooms.size())
                            .arg(z.local ? u"，本机"_s : QString())
                            .arg(z.volume));
    const int count = int(m_zones.zones().size());
    m_list->setCurrentRow(count == 0 ? -1 : qBound(0, row, count - 1));
    m_sources->setText(
        u"snapserver 配置的 [stream] 一节需要这 %1 行（%2 个分区）：\n"_s.arg(count + 1).arg(
            count) +
        m_sourceLines(count).join(u'\n'));
    showMembers();
}

void ZoneDialog::showMembers()
{
    m_showing = true;
    const QString zone = currentZone();
    const int index = m_zones.indexOf(zone);
    m_rename->setEnabled(index >= 0);
    m_remove->setEnabled(index >= 0);
    m_volume->setEnabled(index >= 0);
    m_rooms->setEnabled(index >= 0);
    m_volume->setValue(index >= 0 ? m_zones.zones()[index].volume : 100);
    m_rooms->setRowCount(int(m_known.size()));
    for (int r = 0; r < m_known.size(); ++r) {
        const Room& room = m_known[r];
        const bool local = room.id == ZoneSet::kLocal;
        const QString in = local ? m_zones.localZone() : m_zones.zoneOfRoom(room.id);
        auto* check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        check->setCheckState(!zone.isEmpty() && in == zone ? Qt::Checked : Qt::Unchecked);
        m_rooms->setItem(r, Member, check);
        m_rooms->setItem(r, Name, new QTableWidgetItem(local ? ZoneSet::kLocal : room.name));
        m_rooms->setItem(r, Id, new QTableWidgetItem(local ? room.name : room.id));
        m_rooms->setItem(r, State,
                         new QTableWidgetItem(local            ? QString()
                                              : room.connected ? u"已连接"_s
                                                               : u"未连接"_s));
        m_rooms->setItem(r, ZoneColumn,
                         new QTableWidgetItem(in.isEmpty() ? ZoneSet::kUnzoned : in));
        if (!local && !room.connected)
            m_rooms->item(r, State)->setForeground(QColor(0xc0, 0, 0));
    }
    m_showing = false;
}

void ZoneDialog::takeMembers()
{
    const QString zone = currentZone();
    if (zone.isEmpty())
        return;
    QStringList rooms;
    bool local = false;
    for (int r = 0; r < m_known.size(); ++r)
        if (m_rooms->item(r, Member)->checkState() == Qt::Checked) {
            if (m_known[r].id == ZoneSet::kLocal)
                local = true;
            else
                rooms << m_known[r].id;
        }
    QString reason;
    if (m_zones.setZone(zone, rooms, local, &reason))
        refuse({});
    else
        refuse(reason);
    const int row = m_list->currentRow();
    showZones();
    m_list->setCurrentRow(row);
}

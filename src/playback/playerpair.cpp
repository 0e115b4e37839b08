#include "playerpair.h"

#include "cwmpplayer4.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

PlayerPair::PlayerPair(CWMPPlayer4& primary, Factory makeSecond, QObject* parent)
    : QObject(parent), m_makeSecond(std::move(makeSecond))
{
    m_slots[0].player = &primary;
    listen(0);
    attach(0);
}

PlayerPair::~PlayerPair()
{
    for (Slot& slot : m_slots)
        if (slot.player)
            slot.player->setItemEndHandler({});
}

bool PlayerPair::looksLikeVideo(const QString& url)
{
    static const QStringList video{u"mp4"_s, u"m4v"_s, u"mkv"_s,  u"avi"_s, u"wmv"_s,  u"asf"_s,
                                   u"mov"_s, u"flv"_s, u"webm"_s, u"mpg"_s, u"mpeg"_s, u"ts"_s,
                                   u"vob"_s, u"3gp"_s, u"rmvb"_s, u"rm"_s};
    return video.contains(QFileInfo(url).suffix().toLower());
}

bool PlayerPair::ensureSecond()
{
    if (m_second)
        return true;
    if (!m_makeSecond)
        return false;
    m_second = m_makeSecond();
    if (!m_second || !m_second->isValid()) {
        m_second.reset();
        m_makeSecond = {}; // not tried again at every second
        return false;
    }
    m_slots[1].player = m_second.get();
    listen(1);
    attach(1);
    return true;
}

void PlayerPair::listen(int index)
{
    CWMPPlayer4* player = m_slots[size_t(index)].player;
    player->setItemEndHandler([this, index](ItemEnd how) { onEnded(index, how); });
    player->setItemHeardHandler([this, index] {
        if (index == m_current)
            itemHeard();
        else if (index == m_prepared || index == m_following)
            m_slots[size_t(index)].heard = true;
    });
    connect(player, &CWMPPlayer4::positionChanged, this, [this, index](double secs) {
        if (index == m_current && secs > 0.001 && !m_pendingFollowing.isEmpty())
            startFollowing();
    });
}

void PlayerPair::attach(int index)
{
    CWMPPlayer4* player = m_slots[size_t(index)].player;
    if (!m_routes.route)
        return;
    player->setRouteProvider(
        [this, index] {
            Slot& slot = m_slots[size_t(index)];
            const AudioRoute route = m_routes.route(slot.use);
            slot.pcmPath = route.pcmPath;
            slot.routed = true;
            return route;
        },
        // The item cut is the one on the route the player took last (the provider may have
        // been asked since, to compare).
        [this, player] {
            const QByteArray& path = player->currentRoute().pcmPath;
            if (m_routes.cut && !path.isEmpty())
                m_routes.cut(path);
        });
    player->setHeardSecsProvider([this, player] {
        const QByteArray& path = player->currentRoute().pcmPath;
        return m_routes.heardSecs && !path.isEmpty() ? m_routes.heardSecs(path) : -1.0;
    });
}

void PlayerPair::setRoutes(Routes routes)
{
    m_routes = std::move(routes);
    for (int i = 0; i < 2; ++i)
        if (m_slots[size_t(i)].player)
            attach(i);
}

void PlayerPair::rerouteCurrent()
{
    // What was written ahead for the broadcast is no use on another route.
    dropFollowing();
    current().rerouteCurrent();
}

void PlayerPair::close()
{
    dropFollowing();
    current().close();
}

void PlayerPair::setAutoStart(bool on)
{
    m_autoStart = on;
    if (m_current != m_prepared)
        current().setAutoStart(on);
}

void PlayerPair::open(const QString& url, double startSecs)
{
    dropFollowing();
    // The primary plays, unless it holds the prepared item; a picture is shown only there.
    if (m_prepared == 0 && looksLikeVideo(url))
        dropPrepared();
    int target = m_prepared == 0 ? 1 : 0;
    if (target == 1 && !ensureSecond())
        target = 0;
    if (target != m_current && m_current != m_prepared)
        current().close();
    setCurrent(target);
    Slot& slot = m_slots[size_t(target)];
    if (target == m_prepared) {
        m_prepared = -1;
        m_preparedUrl.clear();
    }
    slot.use = RouteUse::Now;
    slot.routed = false;
    slot.ended = false;
    slot.heard = false;
    slot.player->setAutoStart(m_autoStart);
    slot.player->open(url, startSecs);
}

void PlayerPair::queueNext(const QString& url)
{
    // The second player has no picture: a video after its item is opened when its turn comes.
    const bool video = looksLikeVideo(url);
    if (!m_routes.broadcasting || !m_routes.broadcasting()) {
        if (!(video && m_current == 1))
            current().queueNext(url);
        return;
    }
    if (video && other(m_current) == 1)
        return;
    // The broadcast counts its items apart: the other player writes this one ahead, once the
    // one playing has its FIFO in the feed, so that the feed takes them up in their order.
    if (m_prepared == other(m_current) || (m_current == 0 && !ensureSecond()))
        return;
    dropFollowing();
    m_pendingFollowing = url;
    if (current().currentPosition() > 0.001 && current().isOpen())
        startFollowing();
}

void PlayerPair::startFollowing()
{
    const int index = other(m_current);
    if (m_pendingFollowing.isEmpty() || index == m_prepared || !m_slots[size_t(index)].player)
        return;
    m_followingUrl = std::exchange(m_pendingFollowing, QString());
    m_following = index;
    Slot& slot = m_slots[size_t(index)];
    slot.use = RouteUse::Following;
    slot.routed = false;
    slot.ended = false;
    slot.heard = false;
    slot.player->setAutoStart(true);
    slot.player->open(m_followingUrl, 0.0);
}

void PlayerPair::tellHeardLater(int index)
{
    if (!std::exchange(m_slots[size_t(index)].heard, false))
        return;
    // After the caller has taken the item as the open one.
    QMetaObject::invokeMethod(
        this,
        [this, index] {
            if (index == m_current)
                itemHeard();
        },
        Qt::QueuedConnection);
}

void PlayerPair::dropFollowing()
{
    m_pendingFollowing.clear();
    if (m_following < 0)
        return;
    const int index = std::exchange(m_following, -1);
    m_followingUrl.clear();
    m_slots[size_t(index)].player->close();
    m_slots[size_t(index)].use = RouteUse::Now;
}

bool PlayerPair::prepare(const QString& url, double startSecs)
{
    dropPrepared();
    const int index = other(m_current);
    if (index == 1 && (looksLikeVideo(url) || !ensureSecond()))
        return false;
    // What comes next takes the place of what was written ahead of the list playing.
    if (m_following == index)
        dropFollowing();
    m_pendingFollowing.clear();
    m_prepared = index;
    m_preparedUrl = url;
    Slot& slot = m_slots[size_t(index)];
    slot.use = RouteUse::Held;
    slot.routed = false;
    slot.ended = false;
    slot.heard = false;
    // On the broadcast its FIFO is held back in the feed: the player may fill it already. On
    // the local output it waits paused.
    const bool broadcast = m_routes.broadcasting && m_routes.broadcasting();
    slot.player->setAutoStart(broadcast);
    slot.player->open(url, startSecs);
    return true;
}

bool PlayerPair::startPrepared(const QString& url)
{
    if (m_prepared < 0)
        return false;
    if (url != m_preparedUrl || m_slots[size_t(m_prepared)].ended) {
        dropPrepared();
        return false;
    }
    const int index = std::exchange(m_prepared, -1);
    m_preparedUrl.clear();
    dropFollowing();
    if (index != m_current)
        current().close();
    setCurrent(index);
    Slot& slot = m_slots[size_t(index)];
    slot.use = RouteUse::Now;
    if (slot.routed && m_routes.release && !slot.pcmPath.isEmpty())
        m_routes.release(slot.pcmPath);
    m_autoStart = true;
    slot.player->setAutoStart(true);
    slot.player->setPaused(false);
    tellHeardLater(index);
    return true;
}

void PlayerPair::setCurrent(int index)
{
    if (std::exchange(m_current, index) != index)
        emit playingChanged();
}

void PlayerPair::dropPrepared()
{
    if (m_prepared < 0)
        return;
    const int index = std::exchange(m_prepared, -1);
    m_preparedUrl.clear();
    m_slots[size_t(index)].player->close();
    m_slots[size_t(index)].use = RouteUse::Now;
}

void PlayerPair::onEnded(int index, ItemEnd how)
{
    Slot& slot = m_slots[size_t(index)];
    if (index == m_prepared || index == m_following) {
        // A paused or held item ends before its turn only by failing: it is opened again
        // when its turn comes, where the failure is told.
        slot.ended = true;
        return;
    }
    if (index != m_current)
        return;
    if (how == ItemEnd::Finished && m_following >= 0 && !m_slots[size_t(m_following)].ended) {
        setCurrent(std::exchange(m_following, -1));
        m_followingUrl.clear();
        m_slots[size_t(m_current)].use = RouteUse::Now;
        itemEnded(ItemEnd::FinishedIntoNext);
        tellHeardLater(m_current);
        return;
    }
    if (how != ItemEnd::FinishedIntoNext)
        dropFollowing();
    itemEnded(how);
}

double PlayerPair::currentPosition() const
{
    return current().currentPosition();
}

double PlayerPair::heardPosition() const
{
    return current().heardPosition();
}

int PlayerPair::playState() const
{
    return current().playState();
}

void PlayerPair::setPaused(bool paused)
{
    current().setPaused(paused);
}

QString PlayerPair::failureReason() const
{
    return current().failureReason();
}
